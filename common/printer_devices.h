#ifndef COMMON_PRINTER_DEVICES_H
#define COMMON_PRINTER_DEVICES_H

// What the build fixed: the device paths that the DOS port names LPT1..LPT3
// stand for when nothing else maps them, and the ports file that maps them
// for a whole machine. number is 1 to 3; anything else gives nullptr.
const char *PrinterDevicePath(int number);
const char *PortsFilePath();

// Opens a printer device for writing only: never creates or truncates it.
// Returns the descriptor, or -1.
int OpenPrinterDevice(const char *path);

#endif

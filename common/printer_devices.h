#ifndef COMMON_PRINTER_DEVICES_H
#define COMMON_PRINTER_DEVICES_H

// The device paths that the DOS port names LPT1..LPT3 stand for; fixed when
// the program is built. number is 1 to 3; anything else gives nullptr.
const char *PrinterDevicePath(int number);

// Opens a printer device for writing only: never creates or truncates it.
// Returns the descriptor, or -1.
int OpenPrinterDevice(const char *path);

#endif

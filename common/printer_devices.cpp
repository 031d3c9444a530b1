#include "common/printer_devices.h"

#include <fcntl.h>

const char *PrinterDevicePath(int number) {
    switch (number) {
    case 1: return LPT1_DEVICE;
    case 2: return LPT2_DEVICE;
    case 3: return LPT3_DEVICE;
    default: return nullptr;
    }
}

const char *PortsFilePath() {
    return BITLOOM_PORTS_FILE;
}

int OpenPrinterDevice(const char *path) {
    return open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

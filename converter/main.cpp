#include <cstdio>

#include "converter/run_control.h"

int main(int argc, char **argv) {
    int status = RunConverter(argc, argv);
    // Nowhere is left to report a failing standard output; the exit status
    // still tells the outcome.
    (void)std::fflush(stdout);
    return status & 0xFF;
}

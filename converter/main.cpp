#include <cstdio>

#include "converter/run_control.h"

int main(int argc, char **argv) {
    int status = RunConverter(argc, argv);
    std::fflush(stdout);
    return status & 0xFF;
}

#include <cstdio>

#include "download/run_control.h"

int main(int argc, char **argv) {
    int status = RunDownload(argc, argv);
    std::fflush(stdout);
    return status & 0xFF;
}

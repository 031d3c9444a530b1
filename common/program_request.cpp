#include "common/program_request.h"

#include <cstring>

ProgramRequest ReadProgramRequest(int argc, const char *const *argv) {
    if (argc != 2) return kRequestRun;
    if (std::strcmp(argv[1], "--help") == 0) return kRequestHelp;
    if (std::strcmp(argv[1], "--version") == 0) return kRequestVersion;
    return kRequestRun;
}

#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <string>
#include <vector>

struct ProgramResult {
    int exitStatus = -1;   // -1 when the program did not exit normally
    int signal = 0;        // the signal that ended it, if any
    std::string out;       // everything it wrote to standard output
};

struct RunOptions {
    std::string workDir;        // the folder it runs in
    long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
};

// Runs program with args (argv[0] is the program's path) and collects its
// standard output and exit status.
ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const RunOptions &options);

#endif

#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    int exitStatus = -1;   // -1 when the program did not exit normally
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false;  // it was killed for running too long
    std::string out;       // everything it wrote to standard output
    std::string err;       // and to standard error
};

struct RunOptions {
    std::string workDir;        // the folder it runs in
    long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
    // Set in the program's environment only, never in the tests' own. The
    // printer-port variables BITLOOM_LPT1..3 of the tests' environment are
    // always removed first.
    std::vector<std::pair<std::string, std::string>> env = {};
    // Fed to its standard input through a pipe, a few KiB at a time; without
    // it, standard input is /dev/null.
    std::optional<std::string> input = std::nullopt;
    int timeoutSeconds = 120;   // then it is killed
};

// Runs program with args (argv[0] is the program's path) and collects its
// standard output, standard error and exit status.
ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const RunOptions &options);

#endif

#ifndef TESTS_SUPPORT_DOWNLOAD_RUN_H
#define TESTS_SUPPORT_DOWNLOAD_RUN_H

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

// Runs the test copy of download in dir.
inline ProgramResult RunDownload(const TempDir &dir, const std::vector<std::string> &args,
                                 long fileSizeLimit = -1) {
    return RunProgram(DOWNLOAD_PROGRAM, args, RunOptions{dir.path(), fileSizeLimit});
}

inline const std::string kDownloadBanner = "DOWNLOAD Version 1.1 - Downloader For HP Soft Fonts And Macros\n";

// One of the test copy's port files ("lpt1", "lpt2"): empty while the test
// runs, gone afterwards, since the program never creates a port.
class PortFile {
public:
    explicit PortFile(const std::string &name) : path_(std::string(TEST_PORT_DIR) + "/" + name) {
        WriteFileBytes(path_, "");
    }
    ~PortFile() { std::remove(path_.c_str()); }
    PortFile(const PortFile &) = delete;
    PortFile &operator=(const PortFile &) = delete;
    std::string Received() const { return ReadFileBytes(path_); }

private:
    std::string path_;
};

#endif

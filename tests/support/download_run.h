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

// The same with the environment, input and limits of options.
inline ProgramResult RunDownload(const TempDir &dir, const std::vector<std::string> &args, RunOptions options) {
    options.workDir = dir.path();
    return RunProgram(DOWNLOAD_PROGRAM, args, options);
}

inline const std::string kDownloadBanner = "DOWNLOAD Version 1.1 - Downloader For HP Soft Fonts And Macros\n";

// The usage text, whose last line has no line break of its own.
inline const std::string kDownloadUsage =
    "\nUsage: DOWNLOAD macroFile /M# [/O] [/L] [/C] [/P or /T] [/1 or /2 or /3]\n"
    "       DOWNLOAD fontFile /I# [/P or /T] [/1 or /2 or /3]\n"
    "\nBrackets [] indicate optional parameters\n"
    "macroFile - file containing the macro escape sequences\n"
    "fontFile - soft font file to be downloaded\n"
    "/I# is a font ID you must assign to the font (ex: /I85)\n"
    "/M# is a macro ID you must assign to the macro (ex: /M31)\n"
    "/O print macro on every page\n"
    "/L download macro for landscape (envelope) printing\n"
    "/C restore printer cursor to its pre-macro position\n"
    "/P or /T font or macro status (Permanent (default) or Temporary)\n"
    "/1, /2 or /3 is the printer number (1 = LPT1, and so on); default is /1";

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

#include "tests/support/pcltopbm_run.h"

#include <cctype>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

PcltopbmResult RunPcltopbm(const TempDir &dir, const std::vector<std::string> &args, const std::string *stdinBytes) {
    // Standard input and error go through files, so that no pipe can fill
    // up while the output is read.
    const std::string inPath = dir / "pcltopbm.stdin";
    const std::string errPath = dir / "pcltopbm.stderr";
    WriteFileBytes(inPath, stdinBytes != nullptr ? *stdinBytes : "");
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[1]);
        close_range(3, ~0U, 0);
        const int in = open(inPath.c_str(), O_RDONLY);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        std::vector<char *> argv;
        std::string program = PCLTOPBM_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string &arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    PcltopbmResult result;
    char buffer[65536];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.err = ReadFileBytes(errPath);
    return result;
}

namespace {

bool ReadField(const std::string &bytes, size_t *at, long *value) {
    while (*at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[*at])) != 0) ++*at;
    size_t start = *at;
    *value = 0;
    while (*at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[*at])) != 0)
        *value = *value * 10 + (bytes[(*at)++] - '0');
    return *at > start;
}

}  // namespace

std::vector<BitMatrix> ReadPbmStream(const std::string &bytes) {
    std::vector<BitMatrix> images;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.compare(at, 2, "P4") != 0) return {};
        at += 2;
        long width = 0;
        long height = 0;
        if (!ReadField(bytes, &at, &width) || !ReadField(bytes, &at, &height)) return {};
        ++at;  // the one whitespace byte before the bits
        const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
        if (bytes.size() < at + rowBytes * static_cast<size_t>(height)) return {};
        BitMatrix m(static_cast<int>(width), static_cast<int>(height));
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                if ((static_cast<unsigned char>(bytes[at + y * rowBytes + x / 8]) & (0x80 >> (x % 8))) != 0)
                    m.set(static_cast<int>(x), static_cast<int>(y));
        at += rowBytes * static_cast<size_t>(height);
        images.push_back(m);
    }
    return images;
}

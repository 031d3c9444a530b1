#include "tests/support/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Small pieces, so that the program's reads come back short.
constexpr size_t kInputPiece = 4096;

// The program's environment: the tests' own, less the printer-port
// variables, plus the run's. Built before the fork, as the arguments are:
// the tests have threads, and the child only calls what is safe after fork.
std::vector<std::string> Environment(const RunOptions &options) {
    std::vector<std::string> entries;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        if (text.rfind("BITLOOM_LPT", 0) == 0) continue;
        bool replaced = false;
        for (const auto &[name, value] : options.env) replaced = replaced || text.rfind(name + "=", 0) == 0;
        if (!replaced) entries.push_back(text);
    }
    for (const auto &[name, value] : options.env) entries.push_back(name + "=" + value);
    return entries;
}

void RunChild(const std::string &program, char *const *argv, char *const *envp, const RunOptions &options,
              int input, int output, int error) {
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    // Descriptors inherited from the test runner would shift the
    // descriptor numbers that the messages print.
    close_range(3, ~0U, 0);
    signal(SIGPIPE, SIG_DFL);
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
        limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(program.c_str(), argv, envp);
    _exit(127);
}

}  // namespace

ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const RunOptions &options) {
    int outFds[2];
    int errFds[2];
    int inFds[2];
    if (pipe2(outFds, O_CLOEXEC) != 0 || pipe2(errFds, O_CLOEXEC) != 0 || pipe2(inFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    int input = inFds[0];
    if (!options.input) {
        close(inFds[0]);
        close(inFds[1]);
        inFds[1] = -1;
        input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    // A program that stops reading its input must not end the tests.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> environment = Environment(options);
    std::vector<char *> envp;
    for (std::string &entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) RunChild(program, argv.data(), envp.data(), options, input, outFds[1], errFds[1]);
    close(input);
    close(outFds[1]);
    close(errFds[1]);
    if (inFds[1] >= 0) fcntl(inFds[1], F_SETFL, O_NONBLOCK);

    ProgramResult result;
    const std::string none;
    const std::string &bytes = options.input ? *options.input : none;
    size_t fed = 0;
    if (inFds[1] >= 0 && bytes.empty()) {
        close(inFds[1]);
        inFds[1] = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    int reading = 2;
    while (reading > 0 || inFds[1] >= 0) {
        struct pollfd fds[3] = {{outFds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}, {inFds[1], POLLOUT, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // A command it started may still hold the pipes: drain them only
            // for a while.
            if (result.timedOut) break;
            kill(pid, SIGKILL);
            result.timedOut = true;
            if (inFds[1] >= 0) close(inFds[1]);
            inFds[1] = -1;
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            continue;
        }
        int ready = poll(fds, 3, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                (i == 0 ? outFds[0] : errFds[0]) = -1;
                --reading;
            }
        }
        if (inFds[1] >= 0 && fds[2].revents != 0) {
            size_t piece = bytes.size() - fed < kInputPiece ? bytes.size() - fed : kInputPiece;
            ssize_t wrote = write(inFds[1], bytes.data() + fed, piece);
            if (wrote > 0) fed += static_cast<size_t>(wrote);
            if ((wrote < 0 && errno != EAGAIN && errno != EINTR) || fed == bytes.size()) {
                close(inFds[1]);
                inFds[1] = -1;
            }
        }
    }
    for (int fd : {outFds[0], errFds[0], inFds[1]}) {
        if (fd >= 0) close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

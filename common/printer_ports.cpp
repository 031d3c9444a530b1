#include "common/printer_ports.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

#include "common/printer_devices.h"

namespace {

// How long a printer may take to accept the connection, and to close it
// once it has the whole stream.
constexpr int kConnectSeconds = 15;
constexpr int kCloseSeconds = 15;
constexpr const char *kDefaultPrinterPort = "9100";

void ReportPort(const PortStream *port, const char *reason) {
    (void)std::fprintf(stderr, "%s: %s (%s): %s\n", port->program, port->name, port->target, reason);
}

int RefusePort(const PortStream *port, const char *reason) {
    ReportPort(port, reason);
    return -1;
}

bool CopyTarget(PortStream *port, const char *target) {
    size_t length = std::strlen(target);
    if (length >= sizeof port->target) return false;
    std::memcpy(port->target, target, length + 1);
    return true;
}

// The ports file, when there is one. 0 whether or not it maps the port; -1
// after the message when it cannot be read or is malformed.
int LookUpPortsFile(const PortStream *port, int number, PortsLookup *lookup) {
    *lookup = PortsLookup{};
    const char *path = PortsFilePath();
    int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return 0;
    if (fd < 0) {
        (void)std::fprintf(stderr, "%s: %s: %s\n", port->program, path, std::strerror(errno));
        return -1;
    }
    static char text[kPortsFileLargest + 1];
    size_t length = 0;
    while (length < sizeof text) {
        ssize_t got = read(fd, text + length, sizeof text - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            (void)std::fprintf(stderr, "%s: %s: %s\n", port->program, path, std::strerror(errno));
            close(fd);
            return -1;
        }
        if (got == 0) break;
        length += static_cast<size_t>(got);
    }
    close(fd);
    if (length > kPortsFileLargest) {
        (void)std::fprintf(stderr, "%s: %s: longer than %d bytes\n", port->program, path, kPortsFileLargest);
        return -1;
    }
    if (LookUpPortsText(text, length, number, lookup) != 0) {
        (void)std::fprintf(stderr, "%s: %s:%d: %s\n", port->program, path, lookup->line, lookup->reason);
        return -1;
    }
    return 0;
}

// The first source that maps the port: the environment, the ports file,
// the build. 0, or -1 after the message.
int FindTarget(PortStream *port, int number) {
    char variable[16];
    (void)std::snprintf(variable, sizeof variable, "BITLOOM_%s", port->name);
    // secure_getenv: a set-user-ID install must not be sent elsewhere by
    // whoever runs it.
    const char *value = secure_getenv(variable);
    if (value != nullptr && *value != '\0') {
        if (CopyTarget(port, value)) return 0;
        (void)std::fprintf(stderr, "%s: %s: longer than %d characters\n", port->program, variable, kPortTargetSize - 1);
        return -1;
    }
    PortsLookup lookup;
    if (LookUpPortsFile(port, number, &lookup) != 0) return -1;
    if (lookup.found) return CopyTarget(port, lookup.target) ? 0 : -1;  // the parser checked the length
    const char *device = PrinterDevicePath(number);
    if (device == nullptr || !CopyTarget(port, device)) {
        (void)std::fprintf(stderr, "%s: %s: no such port\n", port->program, port->name);
        return -1;
    }
    return 0;
}

// The length of a URI scheme followed by "://" at the start of target, or 0.
size_t SchemeLength(const char *target) {
    size_t n = 0;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(target[0])) return 0;
    while (letter(target[n]) || (target[n] >= '0' && target[n] <= '9') || target[n] == '+' || target[n] == '-' ||
           target[n] == '.') {
        ++n;
    }
    return std::strncmp(target + n, "://", 3) == 0 ? n : 0;
}

// --- Paths -----------------------------------------------------------------

int OpenPath(PortStream *port) {
    port->kind = kPortPath;
    port->fd = OpenPrinterDevice(port->target);
    return port->fd >= 0 ? 0 : RefusePort(port, std::strerror(errno));
}

// --- Network printers ------------------------------------------------------

struct SocketAddress {
    char host[256];
    char service[8];
};

// Splits "HOST[:PORT]", HOST possibly "[IPv6]". 0, or -1 with a reason.
int SplitAddress(const char *address, SocketAddress *out, const char **reason) {
    const char *hostEnd;
    const char *rest;
    const char *host = address;
    if (*address == '[') {
        host = address + 1;
        hostEnd = std::strchr(host, ']');
        if (hostEnd == nullptr) {
            *reason = "no ']' after the IPv6 address";
            return -1;
        }
        rest = hostEnd + 1;
    } else {
        hostEnd = address + std::strcspn(address, ":/");
        rest = hostEnd;
        if (*rest == ':' && std::strchr(rest + 1, ':') != nullptr) {
            *reason = "an IPv6 address must stand in brackets, as in socket://[fd00::7]:9100";
            return -1;
        }
    }
    size_t hostLength = static_cast<size_t>(hostEnd - host);
    if (hostLength == 0) {
        *reason = "no host";
        return -1;
    }
    if (hostLength >= sizeof out->host) {
        *reason = "the host name is too long";
        return -1;
    }
    std::memcpy(out->host, host, hostLength);
    out->host[hostLength] = '\0';
    (void)std::snprintf(out->service, sizeof out->service, "%s", kDefaultPrinterPort);
    if (*rest == '\0') return 0;
    long number = 0;
    const char *digit = rest + 1;
    while (*digit >= '0' && *digit <= '9' && number <= 65535) number = number * 10 + (*digit++ - '0');
    if (*rest != ':' || digit == rest + 1 || *digit != '\0' || number < 1 || number > 65535) {
        *reason = "the port must be a number from 1 to 65535, as in socket://printer:9100";
        return -1;
    }
    (void)std::snprintf(out->service, sizeof out->service, "%ld", number);
    return 0;
}

long MillisecondsNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Waits until fd is ready for events or the deadline passes: 1 ready, 0 the
// time is up, -1 a failure (errno).
int AwaitReady(int fd, short events, long deadline) {
    for (;;) {
        long left = deadline - MillisecondsNow();
        if (left <= 0) return 0;
        struct pollfd entry = {fd, events, 0};
        int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        return ready < 0 ? -1 : (ready > 0 ? 1 : 0);
    }
}

// One connection attempt, bounded by the deadline: the descriptor, or -1
// with errno.
int ConnectTo(const struct addrinfo *address, long deadline) {
    int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
    if (fd < 0) return -1;
    int error = 0;
    if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            int ready = AwaitReady(fd, POLLOUT, deadline);
            socklen_t size = sizeof error;
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                error = errno;
            }
        }
    }
    // The stream itself is written with blocking writes.
    if (error == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int OpenSocket(PortStream *port, const char *address) {
    port->kind = kPortSocket;
    SocketAddress split;
    const char *reason = nullptr;
    if (SplitAddress(address, &split, &reason) != 0) return RefusePort(port, reason);
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    struct addrinfo *found = nullptr;
    int lookup = getaddrinfo(split.host, split.service, &hints, &found);
    if (lookup != 0) return RefusePort(port, lookup == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(lookup));
    // Every address of the name is tried in turn, all within one bound.
    long deadline = MillisecondsNow() + kConnectSeconds * 1000L;
    int error = ETIMEDOUT;
    for (const struct addrinfo *a = found; a != nullptr && port->fd < 0; a = a->ai_next) {
        port->fd = ConnectTo(a, deadline);
        if (port->fd < 0) error = errno;
    }
    freeaddrinfo(found);
    return port->fd >= 0 ? 0 : RefusePort(port, std::strerror(error));
}

// The end of a network job: no more bytes from us, then the printer closes
// once it has read everything. Whatever it sends back meanwhile is status
// text, read and dropped. 0, or -1 with the reason.
int FinishSocket(int fd, char *reason, size_t size) {
    if (shutdown(fd, SHUT_WR) != 0) {
        (void)std::snprintf(reason, size, "%s", std::strerror(errno));
        return -1;
    }
    long deadline = MillisecondsNow() + kCloseSeconds * 1000L;
    for (;;) {
        int ready = AwaitReady(fd, POLLIN, deadline);
        if (ready == 0) break;
        char scratch[512];
        ssize_t got = ready < 0 ? -1 : read(fd, scratch, sizeof scratch);
        if (got == 0) return 0;
        if (got < 0 && errno != EINTR && errno != EAGAIN) {
            (void)std::snprintf(reason, size, "%s", std::strerror(errno));
            return -1;
        }
    }
    // The printer keeps the connection open: it is done when its side has
    // acknowledged every byte.
#ifdef SIOCOUTQ
    int unsent = 0;
    if (ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0) {
        (void)std::snprintf(reason, size, "the printer did not take the last %d bytes within %d seconds", unsent,
                            kCloseSeconds);
        return -1;
    }
#endif
    return 0;
}

// --- Commands --------------------------------------------------------------

int OpenCommand(PortStream *port, const char *command) {
    port->kind = kPortCommand;
    if (*command == '\0') return RefusePort(port, "no command after '|'");
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return RefusePort(port, std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its input is our stream; its output must not mix with ours, which
    // tests and scripts read.
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // We ignore SIGPIPE; the command's own pipelines must not.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char *argv[] = {shell, dashC, const_cast<char *>(command), nullptr};
    int spawned = posix_spawn(&port->child, shell, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        port->child = -1;
        char reason[kPortsReasonSize];
        (void)std::snprintf(reason, sizeof reason, "cannot start /bin/sh: %s", std::strerror(spawned));
        return RefusePort(port, reason);
    }
    port->fd = ends[1];
    return 0;
}

// 0 when the command exited with 0, else -1 with the reason.
int AwaitCommand(pid_t child, char *reason, size_t size) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            (void)std::snprintf(reason, size, "%s", std::strerror(errno));
            return -1;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    if (WIFEXITED(status)) {
        (void)std::snprintf(reason, size, "the command exited with %d", WEXITSTATUS(status));
    } else {
        (void)std::snprintf(reason, size, "the command was ended by signal %d", WTERMSIG(status));
    }
    return -1;
}

}  // namespace

int OpenPort(const char *program, int number, PortStream *port) {
    port->fd = -1;
    port->child = -1;
    port->failure = 0;
    port->program = program;
    port->target[0] = '\0';
    (void)std::snprintf(port->name, sizeof port->name, "LPT%d", number);
    if (FindTarget(port, number) != 0) return -1;
    // A printer or command that goes away must show as a failed write
    // (EPIPE), not end the program without a word.
    (void)std::signal(SIGPIPE, SIG_IGN);
    const char *target = port->target;
    if (*target == '|') return OpenCommand(port, target + 1);
    size_t scheme = SchemeLength(target);
    if (scheme == 0) return OpenPath(port);
    if (scheme == 6 && strncasecmp(target, "socket", 6) == 0) return OpenSocket(port, target + 9);
    char reason[kPortsReasonSize];
    (void)std::snprintf(reason, sizeof reason,
                        "unknown scheme \"%.*s\" (a target is a path, socket://HOST[:PORT] or |COMMAND)",
                        static_cast<int>(scheme < 32 ? scheme : 32), target);
    return RefusePort(port, reason);
}

int WritePort(PortStream *port, const void *bytes, size_t count) {
    if (WriteFully(port->fd, bytes, count, port->writer) == 0) return port->failure != 0 ? -1 : 0;
    if (port->failure == 0) port->failure = errno != 0 ? errno : EIO;
    return -1;
}

int ClosePort(PortStream *port) {
    if (port->fd < 0) return 0;
    char reason[kPortsReasonSize] = "";
    int status = port->failure != 0 ? -1 : 0;
    if (port->kind == kPortSocket && status == 0) status = FinishSocket(port->fd, reason, sizeof reason);
    if (close(port->fd) != 0 && status == 0) {
        status = -1;
        port->failure = errno;
    }
    port->fd = -1;
    // A command's own exit status says more than the broken pipe it left.
    if (port->kind == kPortCommand && port->child > 0 && AwaitCommand(port->child, reason, sizeof reason) != 0) {
        status = -1;
    }
    port->child = -1;
    if (status == 0) return 0;
    ReportPort(port, reason[0] != '\0' ? reason : std::strerror(port->failure));
    return -1;
}

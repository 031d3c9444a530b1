#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWaitSeconds = 60;

// Binds a stream socket to port 0 of a loopback address: the descriptor and
// the port chosen, or -1.
int BindLoopback(const std::string &address, int *port) {
    struct sockaddr_storage storage;
    std::memset(&storage, 0, sizeof storage);
    socklen_t size;
    int family;
    if (address.find(':') != std::string::npos) {
        auto *in6 = reinterpret_cast<struct sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        if (inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) != 1) throw std::runtime_error("bad address");
        family = AF_INET6;
        size = sizeof *in6;
    } else {
        auto *in4 = reinterpret_cast<struct sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        if (inet_pton(AF_INET, address.c_str(), &in4->sin_addr) != 1) throw std::runtime_error("bad address");
        family = AF_INET;
        size = sizeof *in4;
    }
    int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<struct sockaddr *>(&storage), size) != 0 ||
        getsockname(fd, reinterpret_cast<struct sockaddr *>(&storage), &size) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(family == AF_INET6 ? reinterpret_cast<struct sockaddr_in6 *>(&storage)->sin6_port
                                     : reinterpret_cast<struct sockaddr_in *>(&storage)->sin_port);
    return fd;
}

// Waits for fd to become readable, or for a word on stop: true when fd is.
bool AwaitReadable(int fd, int stop, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || fds[1].revents != 0) return false;
        return true;
    }
}

}  // namespace

LoopbackListener::LoopbackListener(const std::string &address, size_t resetAfter) : resetAfter_(resetAfter) {
    listenFd_ = BindLoopback(address, &port_);
    if (listenFd_ < 0) return;
    if (listen(listenFd_, 1) != 0 || pipe2(stopFds_, O_CLOEXEC) != 0) throw std::runtime_error("listen failed");
    thread_ = std::thread([this] { Serve(); });
}

LoopbackListener::~LoopbackListener() {
    if (thread_.joinable()) {
        (void)write(stopFds_[1], "x", 1);
        thread_.join();
    }
    for (int fd : {listenFd_, stopFds_[0], stopFds_[1]}) {
        if (fd >= 0) close(fd);
    }
}

std::string LoopbackListener::Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
}

void LoopbackListener::Serve() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    if (!AwaitReadable(listenFd_, stopFds_[0], deadline)) return;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    while (AwaitReadable(fd, stopFds_[0], deadline)) {
        size_t want = sizeof buffer;
        if (resetAfter_ != 0 && resetAfter_ - received_.size() < want) want = resetAfter_ - received_.size();
        ssize_t got = read(fd, buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        received_.append(buffer, static_cast<size_t>(got));
        if (resetAfter_ != 0 && received_.size() >= resetAfter_) {
            // Closing with a zero linger time resets the connection, as a
            // printer that fails in the middle of a job does.
            struct linger reset = {1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            break;
        }
    }
    close(fd);
}

RefusingPort::RefusingPort() {
    fd_ = BindLoopback("127.0.0.1", &port_);
    if (fd_ < 0) throw std::runtime_error("cannot bind 127.0.0.1");
}

RefusingPort::~RefusingPort() {
    close(fd_);
}

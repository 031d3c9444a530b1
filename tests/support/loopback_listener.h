#ifndef TESTS_SUPPORT_LOOPBACK_LISTENER_H
#define TESTS_SUPPORT_LOOPBACK_LISTENER_H

#include <cstddef>
#include <string>
#include <thread>

// A network printer on the loopback interface: it listens on a free port of
// 127.0.0.1 or ::1, takes one connection and reads it until the sender
// closes its side, then closes too. With resetAfter, it instead resets the
// connection as soon as it has read that many bytes. Every wait is bounded.
class LoopbackListener {
public:
    explicit LoopbackListener(const std::string &address, size_t resetAfter = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    bool listening() const { return listenFd_ >= 0; }  // false: the address is not configured here
    int port() const { return port_; }
    // What arrived, once the connection has ended (or the wait ran out).
    std::string Received();

private:
    void Serve();

    int listenFd_ = -1;
    int stopFds_[2] = {-1, -1};
    int port_ = 0;
    size_t resetAfter_;
    std::string received_;
    std::thread thread_;
};

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

#endif

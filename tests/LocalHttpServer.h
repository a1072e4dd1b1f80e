#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A small HTTP server on 127.0.0.1 (a free port) for tests, answering every request
// the way its mode says. Each connection is served on its own thread.
class LocalHttpServer {
public:
    enum class Mode {
        Body,         // 200 with `body` and its Content-Length
        BodyNoLength, // 200 with `body`, no Content-Length: the end of the body is the end of the connection
        Status,       // `status` with a short text body
        Silent,       // accepts, reads the request, never answers
        Redirect,     // 302 to the address in `body`
        ResetMidBody, // 200 with the Content-Length of `body`, half of it, then a connection reset
    };

    LocalHttpServer(Mode mode, std::string body = "", int status = 200, std::string contentType = "application/json");
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    // The request lines ("GET /path?query HTTP/1.1") seen so far.
    std::vector<std::string> requests() const;

private:
    void acceptLoop();
    void serve(int fd);

    const Mode mode_;
    const std::string body_;
    const int status_;
    const std::string contentType_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<int> clients_;
    std::vector<std::string> requests_;
};

} // namespace testsupport

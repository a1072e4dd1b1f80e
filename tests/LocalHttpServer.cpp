/*
 * Serves canned HTTP replies over loopback sockets. One thread accepts connections and gives each
 * its own worker, which reads the request head, records its first line and answers by mode. The
 * mutex guards the lists of workers, clients and requests, which several threads touch. Client
 * descriptors stay open until the destructor has joined the workers.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

LocalHttpServer::LocalHttpServer(Mode mode, std::string body, int status, std::string contentType)
    : mode_(mode), body_(std::move(body)), status_(status), contentType_(std::move(contentType)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket");
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which it was.
    addr.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    stopping_.store(true);
    shutdown(listenFd_, SHUT_RDWR);
    close(listenFd_);
    // Once the acceptor has ended, no worker or client can be added, so the lists taken below are
    // complete.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Wakes workers blocked in recv. They are joined outside the lock, since serve() takes the
        // same mutex and would otherwise deadlock.
        for (int fd : clients_) shutdown(fd, SHUT_RDWR);
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    for (int fd : clients_) close(fd); // closed only here, so no number is reused while in use
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::acceptLoop() {
    while (!stopping_.load()) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit makes the loop look at the stop flag regularly even when nobody
        // connects.
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        clients_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LocalHttpServer::serve(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
    }
    {
        // Recorded before the answer goes out, so a client that has its reply will find its
        // request listed.
        std::lock_guard lock(mutex_);
        requests_.push_back(request.substr(0, request.find("\r\n")));
    }
    if (mode_ == Mode::Silent) {
        while (!stopping_.load() && recv(fd, buf, sizeof buf, 0) > 0) {
        }
        return;
    }
    const int status = mode_ == Mode::Status ? status_ : mode_ == Mode::Redirect ? 302 : 200;
    const std::string body = mode_ == Mode::Status ? "no such page" : mode_ == Mode::Redirect ? "" : body_;
    std::string head = "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") +
                       "\r\nContent-Type: " + contentType_ + "\r\nConnection: close\r\n";
    if (mode_ == Mode::Redirect) head += "Location: " + body_ + "\r\n";
    if (mode_ != Mode::BodyNoLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "\r\n";
    // For an 11-byte body the header promises 11 bytes and 5 are sent.
    const std::string all = mode_ == Mode::ResetMidBody ? head + body.substr(0, body.size() / 2) : head + body;
    std::size_t sent = 0;
    while (sent < all.size() && !stopping_.load()) {
        // send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a vanished
        // client into an error instead of a fatal signal.
        const ssize_t n = send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    if (mode_ == Mode::ResetMidBody) {
        // Closing with a zero linger time sends a reset instead of the orderly end. The
        // connection is closed by putting a spare socket in its place, so the number stays
        // taken until the server closes it.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        const int spare = socket(AF_INET, SOCK_STREAM, 0);
        if (spare >= 0) {
            dup2(spare, fd);
            close(spare);
        }
        return;
    }
    // Ends the sending side only, which marks the end of a body without a length; then waits for
    // the client to close.
    shutdown(fd, SHUT_WR);
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

} // namespace testsupport

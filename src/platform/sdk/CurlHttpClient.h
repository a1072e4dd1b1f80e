#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/EngineSystem.h"
#include "platform/core/SystemTable.h"
#include "platform/sdk/HttpClient.h"

namespace engine {

class Engine;

// HTTP GET with libcurl. Each request runs on a thread of its own; its answer is
// handed to the game on the main thread, in beginFrame(), in the order the answers
// came. Only http and https are spoken (also after a redirect, at most 5 of them),
// TLS peers and host names are verified, and a body over `maxBody` bytes is an error,
// as is any HTTP status of 400 or more. Offline, every request fails at once with
// "offline". Trace: kind "http" with "event" (get, done), "url", and on done "ok",
// "status", "bytes" and "error".
//
// Adds itself to the engine's systems and removes itself when it goes; requests
// still running then are cut short and their answers dropped.
class CurlHttpClient : public HttpClient, public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::Http;

    struct Settings {
        long connectTimeoutMs = 10'000;
        long totalTimeoutMs = 20'000;
        std::size_t maxBody = 1u << 20; // 1 MiB
        bool offline = false;
    };

    CurlHttpClient(Engine& engine, Settings settings);
    ~CurlHttpClient() override;

    void get(const std::string& url, Done done) override;
    void beginFrame() override;

    // Requests asked for whose answer has not been handed over yet.
    std::size_t pending() const;

private:
    struct Request {
        std::string url;
        Done done;
        Response response;
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void perform(Request& request);

    Engine& engine_;
    const Settings settings_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_; // requests_, answered_
    std::list<Request> requests_;
    std::deque<Request*> answered_;
};

} // namespace engine

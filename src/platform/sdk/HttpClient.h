#pragma once

#include <functional>
#include <string>

namespace engine {

// A plain HTTP GET that answers later: the request runs off the main thread, and
// its answer is handed to the game on the main thread at the start of a frame.
class HttpClient {
public:
    struct Response {
        long status = 0;   // the server's HTTP status, 0 when none came
        std::string body;  // empty on error
        std::string error; // empty on success; otherwise one line saying why
        bool ok() const { return error.empty(); }
    };
    using Done = std::function<void(const Response&)>;

    virtual ~HttpClient() = default;
    virtual void get(const std::string& url, Done done) = 0;
};

} // namespace engine

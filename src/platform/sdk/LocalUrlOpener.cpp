/*
 * Checks an address, hands it to program_ when launching is on, and records the outcome if there
 * is an engine.
 */
#include "platform/sdk/LocalUrlOpener.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/ProcessLauncher.h"

namespace engine {

namespace {

// Enough of the address to recognise it in a log line, without control characters.
std::string shown(const std::string& url) {
    std::string s;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and turn into '?'.
    for (char c : url.substr(0, 200)) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return url.size() > 200 ? s + "..." : s;
}

} // namespace

LocalUrlOpener::LocalUrlOpener(Engine* engine, bool launch, std::string program)
    : engine_(engine), launch_(launch), program_(std::move(program)) {}

bool LocalUrlOpener::open(const std::string& url) {
    if (!isWebAddress(url)) {
        Log::warning("Not opening '" + shown(url) + "': only http and https addresses are opened");
        return false;
    }
    bool opened = false;
    if (launch_) {
        const auto r = ProcessLauncher::start({program_, url});
        opened = r.started;
        if (!opened) Log::playerWarning("Cannot open " + shown(url) + ": " + r.error);
    }
    if (engine_) engine_->record("open_url", {{"url", url}, {"opened", opened}});
    // With launching off the call still succeeds, though the trace says opened is false.
    return opened || !launch_;
}

} // namespace engine

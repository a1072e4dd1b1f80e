#pragma once

#include <string>

#include "platform/sdk/UrlOpener.h"

namespace engine {

class Engine;

// Opens addresses on the desktop with `xdg-open`, started directly (no shell), so
// the address reaches it as one argument whatever it holds. Anything but an http or
// https address is refused with one warning line. Headless runs open nothing (there
// is no one to look); every address handed on, or that would have been, is in the
// trace as kind "open_url" with "url" and "opened".
class LocalUrlOpener : public UrlOpener {
public:
    // `program` is what opens the address; `launch` false only records it.
    LocalUrlOpener(Engine* engine, bool launch, std::string program = "xdg-open");

    bool open(const std::string& url) override;

private:
    Engine* engine_;
    const bool launch_;
    const std::string program_;
};

} // namespace engine

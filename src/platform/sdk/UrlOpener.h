#pragma once

#include <string>
#include <string_view>

namespace engine {

// Opens a web address with the system's handler for it (the player's browser or
// the store page). Only http and https addresses are ever opened.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address was refused or could not be handed on.
    virtual bool open(const std::string& url) = 0;

    // An absolute http or https address (scheme in any case) with a host, and no
    // spaces or control characters anywhere.
    static bool isWebAddress(std::string_view url);
};

} // namespace engine

/*
 * Decides by text alone whether an address may be opened: characters first, then the scheme, then
 * the host. Nothing is looked up or contacted.
 */
#include "platform/sdk/UrlOpener.h"

#include <cctype>

namespace engine {

bool UrlOpener::isWebAddress(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    std::string scheme;
    for (char c : url.substr(0, schemeEnd)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return false;
    const std::string_view rest = url.substr(schemeEnd + 3);
    const std::size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    // Drops user information up to the last '@': "user@host:80" leaves "host:80", while "user@"
    // leaves nothing and is refused.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return !authority.empty() && authority.front() != ':'; // a host, not only a port
}

} // namespace engine

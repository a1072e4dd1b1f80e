#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "services/B_App.h"

// The cross-promotion list as the server sends it, wrapped: {"apps": [app, ...]}.
class B_Apps {
public:
    std::vector<B_App> apps;

    const std::vector<B_App>& Apps() const { return apps; }

    // The list in `text`; null when the text is not JSON, not an object, or its
    // "apps" is missing or not an array. Entries that are no app the game can
    // promote (B_App::FromJson) are left out.
    static std::optional<B_Apps> Parse(std::string_view text);
    // The wrapped text for a server body, exactly as it is kept: {"apps":BODY}.
    static std::string Wrap(std::string_view body);
};

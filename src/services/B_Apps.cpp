/*
 * Wraps the bare array a server sends into one object, and reads such text back without throwing
 * on malformed input.
 */
#include "services/B_Apps.h"

#include <string>

std::optional<B_Apps> B_Apps::Parse(std::string_view text) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    auto it = root.find("apps");
    if (it == root.end() || !it->is_array()) return std::nullopt;
    B_Apps list;
    // An entry the game cannot promote is left out; the others stay.
    for (const auto& entry : *it) {
        if (auto app = B_App::FromJson(entry)) list.apps.push_back(std::move(*app));
    }
    return list;
}

// The body is not checked here: `[]` becomes `{"apps":[]}`, a valid empty list, while an empty
// body becomes `{"apps":}`, which Parse turns into null.
std::string B_Apps::Wrap(std::string_view body) {
    std::string wrapped = "{\"apps\":";
    wrapped += body;
    wrapped += '}';
    return wrapped;
}

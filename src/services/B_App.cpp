#include "services/B_App.h"

namespace {

// False when the key is there with a value of another kind; an absent key (or null) is fine.
template <class T>
bool read(const nlohmann::json& entry, const char* key, T& out) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer()) return false;
        const auto v = it->get<long long>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
    } else {
        if (!it->is_string()) return false;
        out = it->get<std::string>();
    }
    return true;
}

} // namespace

std::optional<B_App> B_App::FromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    B_App app;
    // The game shows the title and the video and opens the address: without them,
    // or with them of the wrong kind, the app cannot be promoted.
    for (const auto& [key, field] : {std::pair{"Title", &app.Title}, {"URL", &app.URL}, {"VideoURL", &app.VideoURL}}) {
        if (!entry.contains(key) || !read(entry, key, *field) || entry.at(key).is_null()) return std::nullopt;
    }
    // The rest the game never reads: a value of the wrong kind leaves the field empty.
    if (!read(entry, "Platform", app.Platform)) app.Platform = 0;
    if (!read(entry, "Package", app.Package)) app.Package.clear();
    if (!read(entry, "Description", app.Description)) app.Description.clear();
    return app;
}

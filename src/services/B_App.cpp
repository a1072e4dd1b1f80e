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
    const bool ok = read(entry, "Platform", app.Platform) && read(entry, "Package", app.Package) &&
                    read(entry, "Title", app.Title) && read(entry, "Description", app.Description) &&
                    read(entry, "URL", app.URL) && read(entry, "VideoURL", app.VideoURL);
    if (!ok) return std::nullopt;
    return app;
}

#pragma once

#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// One promoted app of the cross-promotion list. The JSON keys are the field names;
// keys without a field are ignored. The fields the game uses (Title, URL, VideoURL)
// must be there as text; the others are read when they have the right kind.
class B_App {
public:
    int Platform = 0;
    std::string Package;
    std::string Title;
    std::string Description;
    std::string URL;
    std::string VideoURL;

    int AppPlatform() const { return Platform; }
    const std::string& AppPackage() const { return Package; }
    const std::string& AppTitle() const { return Title; }
    const std::string& AppDescription() const { return Description; }
    const std::string& AppURL() const { return URL; }

    // Null when `entry` is not an object or lacks a used field (or holds it as
    // another kind of value).
    static std::optional<B_App> FromJson(const nlohmann::json& entry);

    bool operator==(const B_App&) const = default;
};

#pragma once

#include <filesystem>
#include <string>

namespace engine {

// A sprite named by its resource path ("Sprites/egg"), with the file it was found
// in (.svg or .png). The drawing system decodes it; an empty one draws nothing.
struct SpriteAsset {
    std::string path;
    std::filesystem::path file;

    bool empty() const { return path.empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(const SpriteAsset&) const = default;
};

} // namespace engine

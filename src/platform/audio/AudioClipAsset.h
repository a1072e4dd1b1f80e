#pragma once

#include <filesystem>
#include <string>

namespace engine {

// A sound clip named by its resource path ("Audio/SFX/click"), with the file it
// was found in (.wav or .ogg). The audio system decodes it; an empty one plays nothing.
struct AudioClipAsset {
    std::string path;
    std::filesystem::path file;

    bool empty() const { return path.empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(const AudioClipAsset&) const = default;
};

} // namespace engine

#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Template;

// An object template named by its resource path ("Prefabs/Particles/Crack"), with
// its file. The template itself is looked up in the current resource store when
// asked for, so templates may name each other (or themselves) freely.
struct TemplateAsset {
    std::string path;
    std::filesystem::path file;

    bool empty() const { return path.empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(const TemplateAsset&) const = default;

    // The template in the current resource store; null when empty or not loadable.
    Template* get() const;
};

} // namespace engine

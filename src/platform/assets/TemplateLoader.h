#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/LoadContext.h"

namespace engine {

class ResourceStore;
class Scene;
class SceneObject;

// Reads a template file into a tree of objects in a (dormant) scene. Strict: bad
// JSON, an unknown key, component type or field, a value of the wrong kind and a
// reference that leads nowhere all throw TemplateError with the place in the file;
// the half-built tree is removed again.
//
// Format (see assets/README.md):
//   {"name": "Egg", "tag": "Player", "active": true, "position": [x, y] or [x, y, z],
//    "rotation": degrees, "scale": s or [x, y] or [x, y, z],
//    "components": [{"type": "Flip", "enabled": true, "speed": 3, ...}],
//    "children": [ ...objects... ]}
// Keys beginning with "$" are notes and are skipped.
class TemplateLoader : public LoadContext {
public:
    // `assets` resolves asset references; without one every asset reference fails.
    TemplateLoader(Scene& scene, const ResourceStore* assets);

    // Lists and objects nest at most this deep in a file, and objects (through
    // "children") at most kMaxObjectDepth deep; deeper ones are refused, so neither
    // the stack nor the places named in messages can grow without bound.
    static constexpr int kMaxNesting = 100;
    static constexpr int kMaxObjectDepth = 32;

    // Parses JSON text; a syntax error or nesting beyond kMaxNesting throws TemplateError
    // at "line L, column C".
    static nlohmann::json parse(std::string_view text);

    // Builds the tree the JSON text describes; the root is named `defaultName`
    // unless the text names it. Faults in the text throw as parse() does, faults in
    // the template with their JSON-pointer place. Text with room for simdjson's
    // padding behind it (capacity) is read where it lies.
    SceneObject& read(const std::string& text, const std::string& defaultName);
    // The room read() wants behind the text to read it where it lies.
    static constexpr std::size_t kReadPadding = 64;

    // Builds the tree described by `document`, as read() does.
    SceneObject& build(const nlohmann::json& document, const std::string& defaultName);

    void later(std::function<void()> step) override;
    SceneObject& findObject(std::string_view path, const std::string& where) override;
    std::filesystem::path findAsset(std::string_view path, AssetKind kind, const std::string& where) override;

private:
    // Builds straight from simdjson's document (defined with the loader).
    struct Reader;
    friend struct Reader;

    Scene& scene_;
    const ResourceStore* assets_;
    SceneObject* root_ = nullptr;
    std::vector<std::function<void()>> later_;
};

} // namespace engine

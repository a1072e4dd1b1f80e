#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/assets/TemplateError.h"

namespace engine {

class SceneObject;

enum class AssetKind { Template, AudioClip, Sprite };

// What a field needs while a template file is read into objects: a way to fail
// with the place in the file, a way to finish references once the whole tree
// exists (they may point forward), and lookups of objects and assets.
class LoadContext {
public:
    virtual ~LoadContext() = default;

    [[noreturn]] void fail(const std::string& where, const std::string& reason) const {
        throw TemplateError(where, reason);
    }

    // Runs `step` after every object and component of the template has been made.
    virtual void later(std::function<void()> step) = 0;

    // The object at `path` ("Body/Wheel", names below the template's root; "" or
    // "." is the root itself). Fails at `where` when there is none.
    virtual SceneObject& findObject(std::string_view path, const std::string& where) = 0;

    // The file of the asset at resource path `path` of this kind. Fails at `where`
    // when the path is unsafe or holds no such asset.
    virtual std::filesystem::path findAsset(std::string_view path, AssetKind kind, const std::string& where) = 0;
};

} // namespace engine

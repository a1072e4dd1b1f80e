#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"

namespace engine {

// One registered field of a component type: its name in template files, its kind
// and the three things the registration is used for.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    FieldKind elementKind = FieldKind::Int; // the kind of the entries when `kind` is List, else `kind`

    // Reads the value `v` (at JSON pointer `where`) into the field; throws TemplateError.
    std::function<void(Component&, const nlohmann::json& v, LoadContext&, const std::string& where)> load;
    // Copies the field from one component to another of the same type.
    std::function<void(const Component& from, Component& to, const CopyContext&)> copy;
    // The field's value as it would be written in a template.
    std::function<nlohmann::json(const Component&, const DumpContext&)> dump;
};

} // namespace engine

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/FieldInfo.h"

namespace engine {

class Component;

// A registered component type: the name templates use for it, how to make one
// and its fields in registration order.
struct ComponentType {
    ComponentType(std::string name_, std::type_index type_, std::function<std::shared_ptr<Component>()> make_)
        : name(std::move(name_)), type(type_), make(std::move(make_)) {}

    std::string name;
    std::type_index type;
    std::function<std::shared_ptr<Component>()> make;
    std::vector<FieldInfo> fields;

    const FieldInfo* field(std::string_view fieldName) const {
        for (const auto& f : fields) {
            if (f.name == fieldName) return &f;
        }
        return nullptr;
    }
};

} // namespace engine

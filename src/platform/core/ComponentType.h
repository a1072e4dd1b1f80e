#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/FieldInfo.h"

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
    // Named operations ("Play", "Hide"): parameterless member functions that data
    // such as animation events can call by name.
    std::vector<std::pair<std::string, std::function<void(Component&)>>> operations;

    const FieldInfo* field(std::string_view fieldName) const {
        for (const auto& f : fields) {
            if (f.name == fieldName) return &f;
        }
        return nullptr;
    }
    const std::function<void(Component&)>* operation(std::string_view operationName) const {
        for (const auto& [name, call] : operations) {
            if (name == operationName) return &call;
        }
        return nullptr;
    }
};

} // namespace engine

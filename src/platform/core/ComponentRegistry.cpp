/*
 * Keeps the table of component types, looked up by name or by C++ class, and uses it to write live
 * objects as JSON. ComponentRegistry::add() fills the table that find(), typeOf() and all() read;
 * invoke() runs a named operation of a component's type, and dump() writes out the fields that
 * type registered. Entries are never removed here, and registering a type again refills its old
 * entry, so pointers handed out earlier stay good.
 */
#include "platform/core/ComponentRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <unordered_map>

#include "platform/core/SceneObject.h"

namespace engine {

namespace {

// `types` owns the entries and the three maps point into it. Each entry is allocated on its own,
// so its address holds while the vector grows.
struct Registry {
    std::vector<std::unique_ptr<ComponentType>> types;
    std::map<std::string, ComponentType*, std::less<>> byName;
    // The same types hashed by name, for the template reader's look-up of every
    // component it reads (the keys are the types' own names).
    std::unordered_map<std::string_view, ComponentType*> byNameHashed;
    std::unordered_map<std::type_index, ComponentType*> byType;
};

// Built on first use, so registrations made while other files are being
// initialised always find it.
Registry& registry() {
    static Registry r;
    return r;
}

// Falls back to the raw name when demangling fails. The buffer comes from malloc, so it goes back
// through free, which accepts null.
std::string demangle(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : name;
    std::free(readable);
    return out;
}

nlohmann::json dumpComponent(const Component& c, const ComponentType* type, const DumpContext& dc) {
    nlohmann::json out = nlohmann::json::object();
    // An unregistered class has no field list to go by, so its entry has a null type and the C++
    // class name instead.
    if (!type) {
        out["type"] = nullptr;
        out["class"] = demangle(typeid(c).name());
        return out;
    }
    out["type"] = type->name;
    // Written only when false: an entry without this key belongs to an enabled component.
    if (!c.enabled()) out["enabled"] = false;
    for (const auto& f : type->fields) out[f.name] = f.dump(c, dc);
    return out;
}

nlohmann::json dumpObject(const SceneObject& o, const DumpContext& dc) {
    nlohmann::json out = nlohmann::json::object();
    out["name"] = o.name();
    out["tag"] = o.tag();
    out["active"] = o.activeSelf();
    const Vec3 p = o.localPosition();
    const Vec3 s = o.localScale();
    out["position"] = {p.x, p.y, p.z};
    out["rotation"] = o.localRotation();
    out["scale"] = {s.x, s.y, s.z};
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : o.components()) {
        if (c->isDestroyed()) continue;
        components.push_back(dumpComponent(*c, ComponentRegistry::typeOf(*c), dc));
    }
    out["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    for (const auto& ch : o.children()) {
        // The whole subtree shares one context, and a destroyed child is left out together with
        // everything below it.
        if (!ch->isDestroyed()) children.push_back(dumpObject(*ch, dc));
    }
    out["children"] = std::move(children);
    return out;
}

} // namespace

const char* fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Double: return "double";
        case FieldKind::String: return "string";
        case FieldKind::Enum: return "enum";
        case FieldKind::Vec2: return "vec2";
        case FieldKind::Vec3: return "vec3";
        case FieldKind::Color: return "color";
        case FieldKind::ObjectRef: return "object reference";
        case FieldKind::ComponentRef: return "component reference";
        case FieldKind::Sprite: return "sprite";
        case FieldKind::AudioClip: return "sound clip";
        case FieldKind::Template: return "template";
        case FieldKind::Json: return "json";
        case FieldKind::List: return "list";
        case FieldKind::Operation: return "operation";
    }
    // Reached only by a value outside the listed kinds. With no default label above, a compiler
    // can warn when a new kind has no name.
    return "?";
}

// The view points into the registered type's own name, so nothing is copied; it is empty for an
// unregistered class.
std::string_view registeredNameOf(const Component& component) {
    const ComponentType* type = ComponentRegistry::typeOf(component);
    return type ? std::string_view(type->name) : std::string_view{};
}

std::string componentClassName(std::type_index type) {
    if (const ComponentType* t = ComponentRegistry::find(type)) return t->name;
    return demangle(type.name());
}

// Adds a type, or starts it afresh when the same class comes again under the same name. A name
// maps to one class and a class to one name; breaking either rule throws before the table is
// changed.
ComponentType& ComponentRegistry::add(std::string name, std::type_index type,
                                      std::function<std::shared_ptr<Component>()> make) {
    Registry& r = registry();
    if (name.empty()) throw std::logic_error("a component type needs a name");
    if (auto it = r.byName.find(name); it != r.byName.end()) {
        if (it->second->type != type) {
            throw std::logic_error("component type name \"" + name + "\" is taken by " +
                                   demangle(it->second->type.name()));
        }
        // The entry is emptied but kept in place, so the caller can describe its fields again
        // without doubling them, and the maps need no change.
        it->second->fields.clear();
        it->second->operations.clear();
        it->second->make = std::move(make);
        return *it->second;
    }
    if (auto it = r.byType.find(type); it != r.byType.end()) {
        throw std::logic_error(demangle(type.name()) + " is already registered as \"" + it->second->name + "\"");
    }
    auto owned = std::make_unique<ComponentType>(name, type, std::move(make));
    ComponentType* raw = owned.get();
    r.types.push_back(std::move(owned));
    r.byName.emplace(std::move(name), raw);
    // The key must view the entry's own name: the parameter has just been moved from and ends with
    // this call.
    r.byNameHashed.emplace(raw->name, raw);
    r.byType.emplace(type, raw);
    return *raw;
}

const ComponentType* ComponentRegistry::find(std::string_view name) {
    const Registry& r = registry();
    auto it = r.byNameHashed.find(name);
    return it == r.byNameHashed.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index type) {
    const Registry& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

// typeid gives the object's actual class, so a class derived from a registered one is not found
// unless it is registered itself.
const ComponentType* ComponentRegistry::typeOf(const Component& component) {
    return find(std::type_index(typeid(component)));
}

std::vector<const ComponentType*> ComponentRegistry::all() {
    std::vector<const ComponentType*> out;
    // Goes through the sorted map, so the list is in name order whatever order the types were
    // registered in.
    for (const auto& [name, type] : registry().byName) out.push_back(type);
    return out;
}

// False means that the class is not registered or has no operation of that name. Nothing is caught
// here, so an exception from the operation reaches the caller.
bool ComponentRegistry::invoke(Component& component, std::string_view operation) {
    const ComponentType* type = typeOf(component);
    if (!type) return false;
    const auto* call = type->operation(operation);
    if (!call) return false;
    (*call)(component);
    return true;
}

nlohmann::json ComponentRegistry::dump(const SceneObject& object) {
    DumpContext dc(&object);
    return dumpObject(object, dc);
}

nlohmann::json ComponentRegistry::dump(const Component& component) {
    // The context is built on the root of the component's tree, while the overload above builds it
    // on the object it is given.
    const SceneObject* top = &component.object();
    while (top->parent()) top = top->parent();
    DumpContext dc(top);
    return dumpComponent(component, typeOf(component), dc);
}

} // namespace engine

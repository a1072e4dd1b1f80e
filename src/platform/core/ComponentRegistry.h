#pragma once

// Component types known to templates.
//
// A component registers its type name and its fields once, in its own .cpp file:
//
//     #include "playfield/Flip.h"
//     #include "platform/core/ComponentRegistry.h"
//
//     namespace {
//     const bool registered = engine::ComponentRegistry::define<Flip>("Flip")
//                                 .field("speed", &Flip::speed)
//                                 .field("target", &Flip::target);
//     }
//
// That one registration serves three things: reading templates (a component entry
// {"type": "Flip", "speed": 3.5, "target": {"ref": "Arm"}} makes a Flip and sets its
// fields, with type checks), copying templates (field by field; references into
// the copied tree are turned into references to the copy) and debug dumps.
//
// Field kinds come from the member's type: bool; any integer type; float; double;
// std::string; enumerations (numbers, or names once defineEnum gave them names);
// Vec2 [x, y]; Vec3 [x, y] or [x, y, z]; Color "#RRGGBB", "#RRGGBBAA" or [r, g, b, a];
// Ref<SceneObject> {"ref": "Body/Wheel"}; Ref<SomeComponent> {"ref": "Body/Wheel"} or
// {"ref": "Body/Wheel", "component": "HingeJoint"}; SpriteAsset, AudioClipAsset and
// TemplateAsset {"asset": "Sprites/egg"}; nlohmann::json, taken as it stands in the file
// (any JSON value, for data with a shape of its own such as animation states); and
// std::vector of any of these. A field that
// the template leaves out keeps the value the component's constructor gave it; null
// clears a reference or an asset.
//
// Members of a base class can be registered on the derived type
// (.field("speed", &FlipBase::speed) in define<Flipper>). A component without a
// default constructor passes a factory: define<T>("T", [] { return std::make_shared<T>(42); }).
// Named operations (parameterless member functions) are registered the same way,
// .operation("Hide", &UIScreen::Hide), and called by name with invoke().
// Enumeration names, in any .cpp file:
//
//     const bool poleNames = engine::ComponentRegistry::defineEnum<Pole>({{Pole::North, "North"},
//                                                                         {Pole::South, "South"}});
//
// The build links the game library whole, so a registration in a .cpp file that
// nothing else references still runs.

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/FieldBounds.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/FieldInfo.h"

namespace engine {

class SceneObject;

class ComponentRegistry {
public:
    // Adds fields to a type being defined; converts to true so it can initialise a constant.
    template <class T>
    class Definition {
    public:
        explicit Definition(ComponentType& type) : type_(&type) {}

        // A field whose numbers must stay within `bounds` (see FieldBounds).
        template <class M, class C>
        requires std::is_base_of_v<C, T> Definition& field(std::string name, M C::*member, FieldBounds bounds) {
            field(std::move(name), member);
            FieldInfo& info = type_->fields.back();
            info.load = [member, bounds](Component& c, const nlohmann::json& v, LoadContext& ctx,
                                         const std::string& where) {
                M& value = static_cast<C&>(static_cast<T&>(c)).*member;
                FieldCodec<M>::load(value, v, ctx, where);
                bounds.check(value, ctx, where);
            };
            return *this;
        }

        template <class M, class C>
        requires std::is_base_of_v<C, T> Definition& field(std::string name, M C::*member) {
            static_assert(FieldType<M>, "this member's type is not a field kind templates can hold (see FieldCodec.h)");
            if (type_->field(name))
                throw std::logic_error("field \"" + name + "\" of " + type_->name + " registered twice");
            if (name.empty() || name == "type" || name == "enabled" || name[0] == '$') {
                // A template entry could never set it: these keys mean something else there.
                throw std::logic_error("\"" + name + "\" cannot name a field of " + type_->name);
            }
            FieldInfo info;
            info.name = std::move(name);
            info.kind = FieldCodec<M>::kind;
            if constexpr (requires { FieldCodec<M>::elementKind; }) {
                info.elementKind = FieldCodec<M>::elementKind;
            } else {
                info.elementKind = info.kind;
            }
            info.load = [member](Component& c, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
                FieldCodec<M>::load(static_cast<C&>(static_cast<T&>(c)).*member, v, ctx, where);
            };
            info.copy = [member](const Component& from, Component& to, const CopyContext& map) {
                FieldCodec<M>::copy(static_cast<const C&>(static_cast<const T&>(from)).*member,
                                    static_cast<C&>(static_cast<T&>(to)).*member, map);
            };
            info.dump = [member](const Component& c, const DumpContext& dc) {
                return FieldCodec<M>::dump(static_cast<const C&>(static_cast<const T&>(c)).*member, dc);
            };
            type_->fields.push_back(std::move(info));
            return *this;
        }

        // A parameterless member function callable by name through invoke().
        template <class C>
        requires std::is_base_of_v<C, T> Definition& operation(std::string name, void (C::*fn)()) {
            addOperation(std::move(name), [fn](Component& c) { (static_cast<C&>(static_cast<T&>(c)).*fn)(); });
            return *this;
        }
        template <class C>
        requires std::is_base_of_v<C, T> Definition& operation(std::string name, void (C::*fn)() const) {
            addOperation(std::move(name), [fn](Component& c) { (static_cast<const C&>(static_cast<T&>(c)).*fn)(); });
            return *this;
        }

        const ComponentType& type() const { return *type_; }
        operator bool() const { return true; }

    private:
        void addOperation(std::string name, std::function<void(Component&)> call) {
            if (type_->operation(name)) {
                throw std::logic_error("operation \"" + name + "\" of " + type_->name + " registered twice");
            }
            type_->operations.emplace_back(std::move(name), std::move(call));
        }

        ComponentType* type_;
    };

    // Registers T under `name`. Defining the same class under the same name again
    // starts its field list afresh; a name already taken by another class is a
    // programming error (std::logic_error).
    template <class T>
    static Definition<T> define(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        static_assert(std::is_default_constructible_v<T>,
                      "pass a factory for a component without a default constructor");
        return Definition<T>(add(std::move(name), typeid(T), [] {
            auto made = std::make_shared<T>();
            made->setFrameSteps(Component::frameStepsOf<T>());
            return std::shared_ptr<Component>(std::move(made));
        }));
    }
    template <class T, class Factory>
    static Definition<T> define(std::string name, Factory factory) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        return Definition<T>(add(std::move(name), typeid(T), [factory]() {
            // The factory may make a subclass of T: its steps are its own.
            auto made = std::shared_ptr<T>(factory());
            using Made = std::remove_cvref_t<decltype(*factory())>;
            if (made) made->setFrameSteps(Component::frameStepsOf<Made>());
            return std::shared_ptr<Component>(std::move(made));
        }));
    }

    // Names for the values of an enumeration that component fields hold.
    template <class E>
    static bool defineEnum(std::initializer_list<std::pair<E, std::string_view>> names) {
        static_assert(std::is_enum_v<E>);
        auto& table = EnumNames<E>::table();
        table.clear();
        for (const auto& [value, name] : names) table.emplace_back(static_cast<long long>(value), std::string(name));
        return true;
    }

    static const ComponentType* find(std::string_view name);
    static const ComponentType* find(std::type_index type);
    template <class T>
    static const ComponentType* find() {
        return find(std::type_index(typeid(T)));
    }
    // The registered type of this component's class, or null.
    static const ComponentType* typeOf(const Component& component);
    // Every registered type, by name.
    static std::vector<const ComponentType*> all();

    // Calls the operation named `operation` of the component's registered type.
    // False, and nothing called, when its class is not registered or has no
    // operation of that name; the caller says so in its own words.
    static bool invoke(Component& component, std::string_view operation);

    // Debug dumps, in the form a template file is written in. References are paths
    // below the dumped object ({"outside": "/Scene/Path"} for anything beyond it).
    static nlohmann::json dump(const SceneObject& object);
    static nlohmann::json dump(const Component& component);

private:
    static ComponentType& add(std::string name, std::type_index type, std::function<std::shared_ptr<Component>()> make);
};

} // namespace engine

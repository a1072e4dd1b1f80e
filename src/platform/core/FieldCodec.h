/*
 * Converts single component fields from JSON, between components and back to JSON, with the C++
 * type of the field choosing the code at compile time. A load checks the shape of the JSON first
 * and reports a bad value through LoadContext, together with the JSON pointer of its place, which
 * lists extend for their entries. References take two steps: the JSON is checked at once, but the
 * target is looked up in work handed to LoadContext::later, which writes to the field by address.
 * The field must therefore stay where it is in memory until that work has run. Copying sends
 * references through CopyContext, while plain values are simply assigned.
 */
#pragma once

// How each kind of component field is read from a template, copied and dumped.
// ComponentRegistry picks the codec from the member's type; a game type that
// should be a field kind of its own gets a FieldCodec specialisation with the
// same four members (kind, load, copy, dump).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/CopyContext.h"
#include "platform/assets/DumpContext.h"
#include "platform/assets/LoadContext.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteAsset.h"

namespace engine {

// Several C++ types may share one kind: Int stands for the integral types other than bool, Double
// also takes long double, and ComponentRef covers Ref<T> for any component class T. The kind alone
// therefore does not tell the exact type of a member.
enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Color,
    ObjectRef,
    ComponentRef,
    Sprite,
    AudioClip,
    Template,
    Json,
    List,
    Operation
};

// "bool", "int", ... "list".
const char* fieldKindName(FieldKind kind);
// The registered type name of a component ("Flip"); empty when its class is not registered.
std::string_view registeredNameOf(const Component& component);
// The registered name of a class, or else its C++ name.
std::string componentClassName(std::type_index type);

// The names of an enumeration's values, for fields that hold one. Filled by
// ComponentRegistry::defineEnum; a field of an enumeration without names reads numbers only.
template <class E>
class EnumNames {
public:
    // The function-local static gives each enumeration type E its own table, shared by all
    // callers. Loading and dumping consult it as it is at that moment, so names have to be entered
    // before the values that use them are read.
    static std::vector<std::pair<long long, std::string>>& table() {
        static std::vector<std::pair<long long, std::string>> names;
        return names;
    }
    // Searches in table order, so when two names share a value the earlier one wins. The pointer
    // leads into the table and may dangle once an entry is added; null means the value has no
    // name.
    static const std::string* nameOf(long long value) {
        for (const auto& [v, n] : table()) {
            if (v == value) return &n;
        }
        return nullptr;
    }
};

namespace field_detail {

using json = nlohmann::json;

// Gives the words after "got" in a mismatch message. Numbers with a fraction and strings are
// quoted with their value, while lists and objects are only named, which keeps the message short
// however large they are.
inline std::string kindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "a whole number";
        case json::value_t::number_float: return "a number (" + v.dump() + ")";
        case json::value_t::string: return "a string (" + v.dump() + ")";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

// Relies on LoadContext::fail not returning. Callers use this as a guard and read the value
// straight after it without a return of their own, so a fail that came back would let them read
// the wrong JSON type.
[[noreturn]] inline void mismatch(const LoadContext& ctx, const std::string& where, std::string_view expected,
                                  const json& v) {
    ctx.fail(where, "expected " + std::string(expected) + ", got " + kindOf(v));
}

// The place of a list entry or an object's key below `where`, as a JSON pointer.
// Made for every value read, so each is one allocation at most.
inline std::string at(const std::string& where, std::size_t index) {
    // 24 characters hold any 64-bit index, which has 20 digits at most. to_chars writes no
    // terminating zero, so the digits are delimited by `end`.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    std::string place;
    // Reserves the exact length: "/items" with index 12 needs 6 + 1 + 2 = 9 characters for
    // "/items/12".
    place.reserve(where.size() + 1 + static_cast<std::size_t>(end - digits));
    place.append(where).append(1, '/').append(digits, end);
    return place;
}
inline std::string at(const std::string& where, std::string_view key) {
    std::string place;
    place.reserve(where.size() + 1 + key.size());
    place.append(where).append(1, '/');
    // Most keys hold neither of the two characters that a JSON pointer reserves and can be
    // appended whole.
    if (key.find_first_of("~/") == std::string_view::npos) return place.append(key);
    // Escaping goes character by character, so the '~' of an escape just written is not escaped
    // again: the key "a/b~c" becomes "a~1b~0c".
    for (char c : key) {
        if (c == '~')
            place += "~0";
        else if (c == '/')
            place += "~1";
        else
            place += c;
    }
    return place;
}

inline float number(const json& v, const LoadContext& ctx, const std::string& where) {
    if (!v.is_number()) mismatch(ctx, where, "a number", v);
    return static_cast<float>(v.get<double>());
}

// Entry `i` of the list `v` at `where` as a number; the entry's place is made only
// when it is not a number.
inline float numberAt(const json& v, std::size_t i, const LoadContext& ctx, const std::string& where) {
    // Indexes without a bounds check, so callers must have tested that `v` is an array with more
    // than `i` entries.
    const json& entry = v[i];
    if (!entry.is_number()) mismatch(ctx, at(where, i), "a number", entry);
    return static_cast<float>(entry.get<double>());
}

// {"ref": "Body/Wheel"} or, for components, {"ref": "Body/Wheel", "component": "HingeJoint"}.
struct RefSpec {
    std::string path;
    std::string component;
};
// Reads a reference strictly: a key that is not expected fails, so a misspelt one is reported
// instead of ignored. With forComponent false, "component" counts as such an unknown key. The
// target is not looked up here; the load functions do that later.
inline RefSpec refSpec(const json& v, const LoadContext& ctx, const std::string& where, bool forComponent) {
    const char* expected = forComponent ? "a component reference {\"ref\": path, \"component\": type} or null"
                                        : "an object reference {\"ref\": path} or null";
    if (!v.is_object()) mismatch(ctx, where, expected, v);
    RefSpec spec;
    // Kept apart from spec.path so that a "ref" key that is present but holds an empty string is
    // not reported as missing.
    bool hasRef = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "ref") {
            if (!it.value().is_string())
                mismatch(ctx, at(where, "ref"), "a path below the template's root", it.value());
            spec.path = it.value().get<std::string>();
            hasRef = true;
        } else if (forComponent && it.key() == "component") {
            if (!it.value().is_string()) mismatch(ctx, at(where, "component"), "a component type name", it.value());
            spec.component = it.value().get<std::string>();
        } else {
            ctx.fail(at(where, it.key()), "unknown key \"" + it.key() + "\" in a reference");
        }
    }
    if (!hasRef) ctx.fail(where, std::string("expected ") + expected + ", the \"ref\" key is missing");
    return spec;
}

inline std::string assetPath(const json& v, const LoadContext& ctx, const std::string& where) {
    // The object must hold "asset" and nothing else, so {"asset": "a", "size": 2} is refused. The
    // contains test also has to come before v["asset"] below, because operator[] on a const json
    // must not be given an absent key.
    if (!v.is_object() || v.size() != 1 || !v.contains("asset")) {
        mismatch(ctx, where, "an asset {\"asset\": resource path} or null", v);
    }
    const json& p = v["asset"];
    if (!p.is_string()) mismatch(ctx, at(where, "asset"), "a resource path", p);
    return p.get<std::string>();
}

// Writes null for no target, {"ref": path} when the dump context knows a path for it, and
// {"outside": scene path} otherwise. The "outside" form is for reading only: refSpec refuses that
// key, so such a dump does not load again as a reference.
inline json refJson(const SceneObject* target, const DumpContext& dc, std::string_view component) {
    if (!target) return nullptr;
    json out = json::object();
    if (auto path = dc.pathOf(target)) {
        out["ref"] = *path;
    } else {
        out["outside"] = DumpContext::scenePathOf(target);
    }
    if (!component.empty()) out["component"] = std::string(component);
    return out;
}

// Shared work of the sprite, audio clip and template codecs. A needs the members `file` and `path`
// and an empty() test, and must be default constructible, since a default A stands for "no asset"
// and is written as null.
template <class A>
struct AssetCodec {
    static void load(A& out, const json& v, LoadContext& ctx, const std::string& where, AssetKind kind) {
        // Resetting first makes null clear an earlier asset, and leaves no old path behind when
        // the lookup below fails.
        out = A{};
        if (v.is_null()) return;
        std::string path = assetPath(v, ctx, where);
        // The lookup uses `path`, so the string may be moved into the field only afterwards. A
        // failure is reported at the "asset" key, not at the enclosing object.
        out.file = ctx.findAsset(path, kind, at(where, "asset"));
        out.path = std::move(path);
    }
    static void copy(const A& from, A& to, const CopyContext&) { to = from; }
    static json dump(const A& value, const DumpContext&) {
        if (value.empty()) return nullptr;
        // The inner pair starts with a string, so the library builds an object with one key here,
        // not an array. The found file is not written; a load looks it up again from the path.
        return json{{"asset", value.path}};
    }
};

} // namespace field_detail

// The primary template is left undefined: a member of a type without a codec
// cannot be registered as a field.
template <class M>
struct FieldCodec;

// Holds when FieldCodec<M> is defined and has a `kind`. The list codec requires it of its element
// type, so a vector of an unsupported type has no codec either, while a vector of vectors works if
// the innermost type does.
template <class M>
concept FieldType = requires {
    FieldCodec<M>::kind;
};

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static void load(bool& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        // Numbers are not taken as booleans: 0 and 1 are refused like any other value that is not
        // true or false.
        if (!v.is_boolean()) field_detail::mismatch(ctx, where, "true or false", v);
        out = v.get<bool>();
    }
    static void copy(const bool& from, bool& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const bool& value, const DumpContext&) { return value; }
};

// One codec serves the signed and unsigned integer types, with the limits taken from M. bool
// counts as integral in C++ and is excluded because it has its own codec above.
template <class M>
requires(std::is_integral_v<M> && !std::is_same_v<M, bool>) struct FieldCodec<M> {
    static constexpr FieldKind kind = FieldKind::Int;
    static void load(M& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        constexpr long double lo = static_cast<long double>(std::numeric_limits<M>::min());
        constexpr long double hi = static_cast<long double>(std::numeric_limits<M>::max());
        // Holds the number in a wider type until its range is checked, so that the cast to M
        // cannot wrap. For an 8-bit unsigned M, 255 passes while 256 and -1 are reported as out of
        // range.
        long double value = 0;
        // Must be tested before is_number_integer, which is true for unsigned numbers as well;
        // reading a large unsigned value as int64 would turn it negative.
        if (v.is_number_unsigned()) {
            value = static_cast<long double>(v.get<std::uint64_t>());
        } else if (v.is_number_integer()) {
            value = static_cast<long double>(v.get<std::int64_t>());
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            // A number with a decimal point is accepted if it is whole: 3.0 loads as 3, 3.5 fails.
            // The isfinite test is needed because infinity equals its own floor.
            if (!std::isfinite(d) || d != std::floor(d)) field_detail::mismatch(ctx, where, "a whole number", v);
            value = static_cast<long double>(d);
        } else {
            field_detail::mismatch(ctx, where, "a whole number", v);
        }
        if (value < lo || value > hi) ctx.fail(where, "the number " + v.dump() + " is out of range");
        out = static_cast<M>(value);
    }
    static void copy(const M& from, M& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const M& value, const DumpContext&) { return value; }
};

template <class M>
requires std::is_floating_point_v<M>
struct FieldCodec<M> {
    static constexpr FieldKind kind = std::is_same_v<M, float> ? FieldKind::Float : FieldKind::Double;
    static void load(M& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        if (!v.is_number()) field_detail::mismatch(ctx, where, "a number", v);
        // Whole numbers are accepted too, so 2 loads as 2.0. For a float field the value is
        // rounded to the nearest float.
        out = static_cast<M>(v.get<double>());
    }
    static void copy(const M& from, M& to, const CopyContext&) { to = from; }
    // Widening shows the value the float really holds: a field loaded from 0.1 is dumped as about
    // 0.10000000149.
    static nlohmann::json dump(const M& value, const DumpContext&) { return static_cast<double>(value); }
};

// An enumeration, written as a number or, once its names are defined, as a name.
template <class M>
requires std::is_enum_v<M>
struct FieldCodec<M> {
    static constexpr FieldKind kind = FieldKind::Enum;
    // A string must match a defined name exactly, including case. A number must name a value too
    // once the enumeration has names; without names any whole number is taken.
    static void load(M& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        const auto& names = EnumNames<M>::table();
        if (v.is_string()) {
            const std::string text = v.get<std::string>();
            for (const auto& [value, name] : names) {
                if (name == text) {
                    out = static_cast<M>(value);
                    return;
                }
            }
            std::string known;
            // Joins the names for the message, as in "Left, Right"; the separator is left out
            // while the text is still empty.
            for (const auto& entry : names) known += (known.empty() ? "" : ", ") + entry.second;
            ctx.fail(where,
                     "unknown value name \"" + text + "\"" +
                         (known.empty() ? std::string(" (this field takes numbers)") : " (known: " + known + ")"));
        }
        // Stricter than the integer codec: 2.0 is stored as a floating-point number and refused
        // here, even though it is whole.
        if (!v.is_number_integer()) field_detail::mismatch(ctx, where, "a value name or a whole number", v);
        const long long value = v.is_number_unsigned() ? static_cast<long long>(v.get<std::uint64_t>())
                                                       : static_cast<long long>(v.get<std::int64_t>());
        if (!names.empty() && !EnumNames<M>::nameOf(value)) {
            ctx.fail(where, "the number " + std::to_string(value) + " names no value of this field");
        }
        out = static_cast<M>(value);
    }
    static void copy(const M& from, M& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const M& value, const DumpContext&) {
        const long long n = static_cast<long long>(value);
        // Prefers the name, and falls back to the number for a value set in code that has no name
        // in the table.
        if (const std::string* name = EnumNames<M>::nameOf(n)) return *name;
        return n;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static void load(std::string& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        if (!v.is_string()) field_detail::mismatch(ctx, where, "a string", v);
        out = v.get<std::string>();
    }
    static void copy(const std::string& from, std::string& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const std::string& value, const DumpContext&) { return value; }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
    static void load(Vec2& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        if (!v.is_array() || v.size() != 2) field_detail::mismatch(ctx, where, "[x, y]", v);
        // Braces evaluate from left to right, so a bad x is reported before a bad y, and `out` is
        // changed only after both were read.
        out = {field_detail::numberAt(v, 0, ctx, where), field_detail::numberAt(v, 1, ctx, where)};
    }
    static void copy(const Vec2& from, Vec2& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const Vec2& value, const DumpContext&) {
        return nlohmann::json::array({static_cast<double>(value.x), static_cast<double>(value.y)});
    }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static void load(Vec3& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        // Two numbers are enough for a Vec3: [4, 5] gives (4, 5, 0). A missing z is set to 0 and
        // does not keep what the field held before. Dumps write all three.
        if (!v.is_array() || (v.size() != 2 && v.size() != 3))
            field_detail::mismatch(ctx, where, "[x, y] or [x, y, z]", v);
        out = {field_detail::numberAt(v, 0, ctx, where), field_detail::numberAt(v, 1, ctx, where),
               v.size() == 3 ? field_detail::numberAt(v, 2, ctx, where) : 0.0f};
    }
    static void copy(const Vec3& from, Vec3& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const Vec3& value, const DumpContext&) {
        return nlohmann::json::array(
            {static_cast<double>(value.x), static_cast<double>(value.y), static_cast<double>(value.z)});
    }
};

template <>
struct FieldCodec<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    // Takes a hex string or a list of channels. Dumps use the list form with four numbers, so a
    // colour loaded from a string comes back as a list, which loads again.
    static void load(Color& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        constexpr const char* expected = "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
        if (v.is_string()) {
            auto c = Color::fromHex(v.get<std::string>());
            if (!c) field_detail::mismatch(ctx, where, expected, v);
            out = *c;
            return;
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) field_detail::mismatch(ctx, where, expected, v);
        // Starts opaque white so that a list of three leaves alpha at 1: [1, 0.5, 0] becomes (1,
        // 0.5, 0, 1).
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); ++i) {
            ch[i] = field_detail::numberAt(v, i, ctx, where);
            // Channels are fractions, not bytes, so 255 is refused here instead of being scaled.
            // The pointer names the channel, such as "/tint/2" for blue.
            if (ch[i] < 0 || ch[i] > 1)
                ctx.fail(field_detail::at(where, i), "a colour channel must lie between 0 and 1");
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
    }
    static void copy(const Color& from, Color& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const Color& value, const DumpContext&) {
        return nlohmann::json::array({static_cast<double>(value.r), static_cast<double>(value.g),
                                      static_cast<double>(value.b), static_cast<double>(value.a)});
    }
};

// A reference to an object of the same template.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static void load(Ref<SceneObject>& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        // Empties the field at once, so null clears it and a reference holds nothing until the
        // later step fills it.
        out = {};
        if (v.is_null()) return;
        field_detail::RefSpec spec = field_detail::refSpec(v, ctx, where, false);
        // Deferred because the named object may not have been built yet when this value is read.
        // The lambda keeps the addresses of `out` and `ctx`, so both must outlive the step;
        // `where` is copied because the caller's string may be a temporary.
        ctx.later([&out, &ctx, where, path = std::move(spec.path)] { out = ctx.findObject(path, where).ref(); });
    }
    static void copy(const Ref<SceneObject>& from, Ref<SceneObject>& to, const CopyContext& map) {
        SceneObject* original = from.get();
        SceneObject* mapped = original ? map.map(original) : nullptr;
        // An empty reference gives two null pointers, which are equal, so it is copied as it is
        // and ref() is not called on null. The same branch keeps a reference whose target the map
        // leaves unchanged.
        to = mapped == original ? from : mapped->ref();
    }
    static nlohmann::json dump(const Ref<SceneObject>& value, const DumpContext& dc) {
        return field_detail::refJson(value.get(), dc, {});
    }
};

// A reference to a component of the same template: the first one of class T on the
// named object, or the first of the registered type named by "component".
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static void load(Ref<T>& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        out = {};
        if (v.is_null()) return;
        field_detail::RefSpec spec = field_detail::refSpec(v, ctx, where, true);
        // Walks the components in their order on the object and takes the first live one that
        // fits. Without a "component" name, a class derived from T fits as well; with one, both
        // the registered name and the cast to T must match.
        ctx.later([&out, &ctx, where, spec = std::move(spec)] {
            SceneObject& target = ctx.findObject(spec.path, where);
            // Separates two failures: no component of the named type on the object, and one that
            // is there but cannot be held by a Ref<T>.
            bool namedTypeSeen = false;
            for (const auto& c : target.components()) {
                if (c->isDestroyed()) continue;
                if (!spec.component.empty()) {
                    if (registeredNameOf(*c) != spec.component) continue;
                    namedTypeSeen = true;
                }
                if (auto typed = std::dynamic_pointer_cast<T>(c)) {
                    out = Ref<T>(typed);
                    return;
                }
            }
            const std::string wanted = spec.component.empty() ? componentClassName(typeid(T)) : spec.component;
            if (namedTypeSeen) {
                ctx.fail(where, "the " + spec.component + " on \"" + spec.path + "\" is not a " +
                                    componentClassName(typeid(T)));
            }
            ctx.fail(where, "the object \"" + spec.path + "\" has no " + wanted + " component");
        });
    }
    static void copy(const Ref<T>& from, Ref<T>& to, const CopyContext& map) {
        T* original = from.get();
        // Mapping and comparison go through Component*, the base the map works on, so the pointers
        // compared below have the same type.
        Component* mapped = original ? map.map(static_cast<Component*>(original)) : nullptr;
        if (mapped == static_cast<Component*>(original)) {
            to = from;
        } else if (!mapped) {
            to = {}; // a component of the copied tree that the copy left out
        } else {
            // The static cast rests on the map returning a component of the same class as the
            // original. shared_from_this joins the existing ownership instead of starting a second
            // one.
            to = Ref<T>(std::static_pointer_cast<T>(mapped->shared_from_this()));
        }
    }
    static nlohmann::json dump(const Ref<T>& value, const DumpContext& dc) {
        const T* c = value.get();
        if (!c) return nullptr;
        // Writes the registered name of the component's actual class, which may be derived from T,
        // so that a load searches for that type. An unregistered class yields an empty name and
        // refJson then leaves "component" out.
        return field_detail::refJson(&c->object(), dc, registeredNameOf(*c));
    }
};

template <>
struct FieldCodec<SpriteAsset> {
    static constexpr FieldKind kind = FieldKind::Sprite;
    static void load(SpriteAsset& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        // The AssetKind passed on tells findAsset what sort of file the path must lead to; the
        // rest is the same for the three asset codecs.
        field_detail::AssetCodec<SpriteAsset>::load(out, v, ctx, where, AssetKind::Sprite);
    }
    static void copy(const SpriteAsset& from, SpriteAsset& to, const CopyContext& map) {
        field_detail::AssetCodec<SpriteAsset>::copy(from, to, map);
    }
    static nlohmann::json dump(const SpriteAsset& value, const DumpContext& dc) {
        return field_detail::AssetCodec<SpriteAsset>::dump(value, dc);
    }
};

template <>
struct FieldCodec<AudioClipAsset> {
    static constexpr FieldKind kind = FieldKind::AudioClip;
    static void load(AudioClipAsset& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        field_detail::AssetCodec<AudioClipAsset>::load(out, v, ctx, where, AssetKind::AudioClip);
    }
    static void copy(const AudioClipAsset& from, AudioClipAsset& to, const CopyContext& map) {
        field_detail::AssetCodec<AudioClipAsset>::copy(from, to, map);
    }
    static nlohmann::json dump(const AudioClipAsset& value, const DumpContext& dc) {
        return field_detail::AssetCodec<AudioClipAsset>::dump(value, dc);
    }
};

template <>
struct FieldCodec<TemplateAsset> {
    static constexpr FieldKind kind = FieldKind::Template;
    static void load(TemplateAsset& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        field_detail::AssetCodec<TemplateAsset>::load(out, v, ctx, where, AssetKind::Template);
    }
    static void copy(const TemplateAsset& from, TemplateAsset& to, const CopyContext& map) {
        field_detail::AssetCodec<TemplateAsset>::copy(from, to, map);
    }
    static nlohmann::json dump(const TemplateAsset& value, const DumpContext& dc) {
        return field_detail::AssetCodec<TemplateAsset>::dump(value, dc);
    }
};

// Raw JSON: whatever value the file holds, kept as it is, for data with a shape of
// its own (animation states, curves). Copied and dumped unchanged; the component
// checks its contents itself.
template <>
struct FieldCodec<nlohmann::json> {
    static constexpr FieldKind kind = FieldKind::Json;
    // Nothing is checked, and null is stored as a value like any other, so a load through this
    // codec does not fail on the content.
    static void load(nlohmann::json& out, const nlohmann::json& v, LoadContext&, const std::string&) { out = v; }
    static void copy(const nlohmann::json& from, nlohmann::json& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const nlohmann::json& value, const DumpContext&) { return value; }
};

// A list of any of the above, written as a JSON array.
template <class E>
requires FieldType<E>
struct FieldCodec<std::vector<E>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = FieldCodec<E>::kind;
    // Loads entry by entry, so a bad one is reported with its own place, such as "/points/2". If
    // an entry fails, the ones before it are already loaded and the ones after it still have
    // default values.
    static void load(std::vector<E>& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        if (!v.is_array()) field_detail::mismatch(ctx, where, "a list", v);
        // Clearing first makes resize build fresh elements, so nothing from an earlier value of
        // the list carries over.
        out.clear();
        // The full size is set before the first entry loads. Growing the vector during the loop
        // could move its elements and leave the addresses held by deferred references dangling.
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            // std::vector<bool> packs its bits and returns a proxy instead of a bool&, so the
            // value goes through a local variable. copy and dump cast for the same reason.
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                FieldCodec<bool>::load(b, v[i], ctx, field_detail::at(where, i));
                out[i] = b;
            } else {
                // In place: references resolved later write to the element itself.
                FieldCodec<E>::load(out[i], v[i], ctx, field_detail::at(where, i));
            }
        }
    }
    static void copy(const std::vector<E>& from, std::vector<E>& to, const CopyContext& map) {
        // Brings the target to the source's length, cutting surplus entries; the loop then
        // overwrites each remaining one.
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            if constexpr (std::is_same_v<E, bool>) {
                to[i] = static_cast<bool>(from[i]);
            } else {
                FieldCodec<E>::copy(from[i], to[i], map);
            }
        }
    }
    static nlohmann::json dump(const std::vector<E>& value, const DumpContext& dc) {
        // Starts as an explicit array so that an empty list is dumped as [] and not as null, which
        // the load would refuse.
        nlohmann::json out = nlohmann::json::array();
        for (std::size_t i = 0; i < value.size(); ++i) {
            if constexpr (std::is_same_v<E, bool>) {
                out.push_back(static_cast<bool>(value[i]));
            } else {
                out.push_back(FieldCodec<E>::dump(value[i], dc));
            }
        }
        return out;
    }
};

} // namespace engine

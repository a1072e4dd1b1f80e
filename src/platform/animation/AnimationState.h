#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/Ease.h"
#include "platform/core/Color.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace engine {

// One named animation of an Animation component: tracks of keyframes that move,
// turn, scale, tint, fade or switch the object and its children, and events that
// call a named operation of a component at a given time. Written in templates as
//
//   {"name": "Pop", "length": 1.0, "loop": false,
//    "tracks": [{"path": "Word", "property": "scale",
//                "keys": [{"time": 0, "value": 0}, {"time": 0.3, "value": 1.2, "ease": "OutBack"}]}],
//    "events": [{"time": 1.0, "operation": "StartBlackOut", "component": "UIBlackOut"}]}
//
// "path" names a child below the animated object ("" or left out: the object
// itself). Properties and their values: "position" [x, y] or [x, y, z] (local),
// "rotation" degrees (local), "scale" a number or [x, y] or [x, y, z] (local),
// "color" a colour (the tint of the object's sprite, text and shape renderers and
// of its screen images and texts),
// "alpha" 0..1 (only the alpha of those renderers, on the object and on everything
// below it, so a group fades as one) and "active" true or false (stepped). A key's
// "ease" is the curve that leads into it from the key before (Linear unless given).
// An event without "component" calls the first component of its object that has
// the operation. "length" defaults to the last key or event time.
struct AnimationState {
    enum class Property { Position, Rotation, Scale, Color, Alpha, Active };

    struct Key {
        float time = 0;
        // Position and scale use x, y, z; rotation and alpha use x; active uses x != 0.
        Vec3 vector{};
        Color color{};
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::string path;
        Property property = Property::Position;
        std::vector<Key> keys; // in time order
    };
    struct Event {
        float time = 0;
        std::string path;
        std::string component; // registered type name; empty: any component with the operation
        std::string operation;
    };

    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Event> events;

    // A malformed state: `where` is a JSON pointer below the state.
    struct FormatError : std::runtime_error {
        FormatError(std::string where_, const std::string& why) : std::runtime_error(why), where(std::move(where_)) {}
        std::string where;
    };

    // Reads a state from its template form; throws FormatError.
    static AnimationState fromJson(const nlohmann::json& v);
    nlohmann::json toJson() const;

    // The value of a track at `time` (clamped to its first and last key).
    static Key sample(const Track& track, float time);

    static const char* propertyName(Property p);
    static std::optional<Property> propertyFromName(std::string_view name);
    static const char* easeName(Ease e);
    static std::optional<Ease> easeFromName(std::string_view name);
};

template <>
struct FieldCodec<AnimationState> {
    static constexpr FieldKind kind = FieldKind::Json;
    static void load(AnimationState& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        try {
            out = AnimationState::fromJson(v);
        } catch (const AnimationState::FormatError& e) {
            ctx.fail(where + e.where, e.what());
        }
    }
    static void copy(const AnimationState& from, AnimationState& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const AnimationState& value, const DumpContext&) { return value.toJson(); }
};

} // namespace engine

/*
 * Converts animation states between their JSON form and the structs that Animation plays, and
 * computes the value of a track at a given time. fromJson() checks each part as it reads it and
 * carries a JSON pointer along, so that a FormatError can name the spot. It leaves keys and events
 * in time order, and sample() depends on that order for keys. toJson() writes the same form back,
 * leaving out Linear eases and empty paths and component names. The two name tables serve both
 * directions.
 */
#include "platform/animation/AnimationState.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

namespace {

using json = nlohmann::json;
using Property = AnimationState::Property;

// A new Property needs a row here and a case in readKey(), keyValue() and Animation::apply().
// Without the row it would be written as "?", which propertyFromName() does not read back.
constexpr std::array<std::pair<Property, const char*>, 6> kProperties{{
    {Property::Position, "position"},
    {Property::Rotation, "rotation"},
    {Property::Scale, "scale"},
    {Property::Color, "color"},
    {Property::Alpha, "alpha"},
    {Property::Active, "active"},
}};

// An Ease without a row here would be written as "Linear" by easeName() and lose its curve on a
// round trip.
constexpr std::array<std::pair<Ease, const char*>, 11> kEases{{
    {Ease::Linear, "Linear"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::OutBack, "OutBack"},
}};

// Extends a pointer by one step: at("/tracks/2", "property") gives "/tracks/2/property".
std::string at(const std::string& where, std::string_view key) { return where + "/" + std::string(key); }
std::string at(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }

[[noreturn]] void fail(const std::string& where, const std::string& why) {
    throw AnimationState::FormatError(where, why);
}

float number(const json& v, const std::string& where) {
    if (!v.is_number()) fail(where, "expected a number, got " + v.dump());
    return static_cast<float>(v.get<double>());
}

std::string text(const json& v, const std::string& where) {
    if (!v.is_string()) fail(where, "expected a text, got " + v.dump());
    return v.get<std::string>();
}

// Rejects unknown keys, so that a misspelt optional key such as "eas" is reported instead of
// quietly leaving the default in place. Keys that begin with '$' are let through and not read.
void checkKeys(const json& v, const std::string& where, std::initializer_list<std::string_view> known) {
    if (!v.is_object()) fail(where, "expected an object, got " + v.dump());
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.key().empty() && it.key()[0] == '$') continue;
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            fail(at(where, it.key()), "unknown key \"" + it.key() + "\"");
        }
    }
}

// The flag marks a scale. A lone number then fills x and y, so 1.5 becomes {1.5, 1.5, 1}. A
// missing z becomes 1 for a scale, which leaves depth unchanged, and 0 for a position.
Vec3 vector(const json& v, const std::string& where, bool numberIsUniform) {
    if (v.is_number() && numberIsUniform) {
        const float s = number(v, where);
        return {s, s, 1};
    }
    if (!v.is_array() || v.size() < 2 || v.size() > 3) {
        fail(where, std::string("expected [x, y] or [x, y, z]") + (numberIsUniform ? " or a number" : "") + ", got " +
                        v.dump());
    }
    return {number(v[0], at(where, 0)), number(v[1], at(where, 1)),
            v.size() == 3 ? number(v[2], at(where, 2)) : (numberIsUniform ? 1.0f : 0.0f)};
}

Color color(const json& v, const std::string& where) {
    if (v.is_string()) {
        // Text that is not a valid colour falls through to the shared failure at the end, as does
        // an array of the wrong size.
        if (auto c = Color::fromHex(v.get<std::string>())) return *c;
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        Color c{number(v[0], at(where, 0)), number(v[1], at(where, 1)), number(v[2], at(where, 2)), 1};
        if (v.size() == 4) c.a = number(v[3], at(where, 3));
        return c;
    }
    fail(where, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + v.dump());
}

AnimationState::Key readKey(const json& v, Property property, const std::string& where) {
    checkKeys(v, where, {"time", "value", "ease"});
    AnimationState::Key key;
    // Indexing a const json object with a missing key is undefined, so both checks must come
    // before the reads below.
    if (!v.contains("time")) fail(where, "a key needs a \"time\"");
    if (!v.contains("value")) fail(where, "a key needs a \"value\"");
    key.time = number(v["time"], at(where, "time"));
    if (key.time < 0) fail(at(where, "time"), "a key's time may not be negative");
    const json& value = v["value"];
    const std::string valueAt = at(where, "value");
    // The property decides which JSON is valid: the number 2 is accepted as a scale, a rotation or
    // an alpha, but fails as a position.
    switch (property) {
        case Property::Position: key.vector = vector(value, valueAt, false); break;
        case Property::Scale: key.vector = vector(value, valueAt, true); break;
        case Property::Rotation:
        case Property::Alpha: key.vector = {number(value, valueAt), 0, 0}; break;
        case Property::Color: key.color = color(value, valueAt); break;
        case Property::Active:
            if (!value.is_boolean()) fail(valueAt, "expected true or false, got " + value.dump());
            key.vector = {value.get<bool>() ? 1.0f : 0.0f, 0, 0};
            break;
    }
    if (auto it = v.find("ease"); it != v.end()) {
        const std::string name = text(*it, at(where, "ease"));
        auto ease = AnimationState::easeFromName(name);
        if (!ease) fail(at(where, "ease"), "unknown ease \"" + name + "\"");
        key.ease = *ease;
    }
    return key;
}

// Writes a value in a form readKey() accepts, though not always the form it was read from: a scale
// given as 1.5 comes out as the three numbers 1.5, 1.5 and 1, and a colour given as an array comes
// out as hex.
json keyValue(const AnimationState::Key& key, Property property) {
    switch (property) {
        case Property::Position:
        case Property::Scale: return json::array({key.vector.x, key.vector.y, key.vector.z});
        case Property::Rotation:
        case Property::Alpha: return key.vector.x;
        case Property::Color: return key.color.toHex();
        case Property::Active: return key.vector.x != 0;
    }
    return nullptr;
}

} // namespace

const char* AnimationState::propertyName(Property p) {
    for (const auto& [value, name] : kProperties) {
        if (value == p) return name;
    }
    return "?";
}

std::optional<AnimationState::Property> AnimationState::propertyFromName(std::string_view name) {
    for (const auto& [value, n] : kProperties) {
        if (name == n) return value;
    }
    return std::nullopt;
}

const char* AnimationState::easeName(Ease e) {
    for (const auto& [value, name] : kEases) {
        if (value == e) return name;
    }
    return "Linear";
}

// The match is exact and case-sensitive: "OutBack" is found and "outBack" is not. readKey() turns
// the empty result into a format error.
std::optional<Ease> AnimationState::easeFromName(std::string_view name) {
    for (const auto& [value, n] : kEases) {
        if (name == n) return value;
    }
    return std::nullopt;
}

// Fills a local state and throws at the first error, so the caller gets a complete state or none;
// FieldCodec's load() thus leaves its target unchanged on failure.
AnimationState AnimationState::fromJson(const json& v) {
    const std::string root;
    checkKeys(v, root, {"name", "length", "loop", "tracks", "events"});
    AnimationState state;
    if (!v.contains("name")) fail(root, "a state needs a \"name\"");
    state.name = text(v["name"], "/name");
    if (state.name.empty()) fail("/name", "a state's name may not be empty");

    // The latest key or event time so far, used as the length when none is given. Keys up to 0.3
    // and an event at 1.0 give a length of 1.
    float last = 0;
    if (auto it = v.find("tracks"); it != v.end()) {
        if (!it->is_array()) fail("/tracks", "expected a list of tracks, got " + it->dump());
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& t = (*it)[i];
            const std::string where = at("/tracks", i);
            checkKeys(t, where, {"path", "property", "keys"});
            Track track;
            if (auto p = t.find("path"); p != t.end()) track.path = text(*p, at(where, "path"));
            if (!t.contains("property")) fail(where, "a track needs a \"property\"");
            const std::string prop = text(t["property"], at(where, "property"));
            auto property = propertyFromName(prop);
            if (!property) {
                fail(at(where, "property"),
                     "unknown property \"" + prop + "\" (known: position, rotation, scale, color, alpha, active)");
            }
            track.property = *property;
            // Requiring at least one key also makes the keys.back() after the loop valid.
            if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
                fail(at(where, "keys"), "a track needs a list of at least one key");
            }
            const json& keys = t["keys"];
            for (std::size_t k = 0; k < keys.size(); ++k) {
                Key key = readKey(keys[k], track.property, at(at(where, "keys"), k));
                // Equal times are allowed and make a jump. With values 0 at time 0, 5 at time 1
                // and 9 at time 1, a linear track climbs towards 5 and is 9 from time 1 on.
                if (!track.keys.empty() && key.time < track.keys.back().time) {
                    fail(at(at(at(where, "keys"), k), "time"), "keys must be in time order");
                }
                track.keys.push_back(key);
            }
            last = std::max(last, track.keys.back().time);
            state.tracks.push_back(std::move(track));
        }
    }
    if (auto it = v.find("events"); it != v.end()) {
        if (!it->is_array()) fail("/events", "expected a list of events, got " + it->dump());
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            const std::string where = at("/events", i);
            checkKeys(e, where, {"time", "path", "component", "operation"});
            Event event;
            if (!e.contains("time")) fail(where, "an event needs a \"time\"");
            if (!e.contains("operation")) fail(where, "an event needs an \"operation\"");
            event.time = number(e["time"], at(where, "time"));
            if (event.time < 0) fail(at(where, "time"), "an event's time may not be negative");
            event.operation = text(e["operation"], at(where, "operation"));
            if (auto p = e.find("path"); p != e.end()) event.path = text(*p, at(where, "path"));
            if (auto c = e.find("component"); c != e.end()) event.component = text(*c, at(where, "component"));
            last = std::max(last, event.time);
            state.events.push_back(std::move(event));
        }
        // Unlike keys, events may be listed in any order. The stable sort keeps events that share
        // a time in their written order, which is also the order Animation fires them in.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    }
    state.length = last;
    if (auto it = v.find("length"); it != v.end()) {
        // A given length wins even when it is shorter than the last key: with keys at 0 and 1 and
        // a length of 0.5, play ends halfway between them.
        state.length = number(*it, "/length");
        if (state.length < 0) fail("/length", "a length may not be negative");
    }
    if (auto it = v.find("loop"); it != v.end()) {
        if (!it->is_boolean()) fail("/loop", "expected true or false, got " + it->dump());
        state.loop = it->get<bool>();
        // This check has to follow the length, given or derived. Animation wraps its time by the
        // length, so a loop needs one above 0; a looping state with no tracks, events or length is
        // refused here.
        if (state.loop && state.length <= 0) fail("/loop", "a looping state needs a length above 0");
    }
    return state;
}

json AnimationState::toJson() const {
    // The length is written even when fromJson() derived it, so the output can hold a length that
    // the source left out.
    json out = {{"name", name}, {"length", length}, {"loop", loop}};
    json ts = json::array();
    for (const Track& t : tracks) {
        json keys = json::array();
        for (const Key& k : t.keys) {
            json key = {{"time", k.time}, {"value", keyValue(k, t.property)}};
            if (k.ease != Ease::Linear) key["ease"] = easeName(k.ease);
            keys.push_back(std::move(key));
        }
        json track = {{"property", propertyName(t.property)}, {"keys", std::move(keys)}};
        if (!t.path.empty()) track["path"] = t.path;
        ts.push_back(std::move(track));
    }
    json es = json::array();
    for (const Event& e : events) {
        json event = {{"time", e.time}, {"operation", e.operation}};
        if (!e.path.empty()) event["path"] = e.path;
        if (!e.component.empty()) event["component"] = e.component;
        es.push_back(std::move(event));
    }
    out["tracks"] = std::move(ts);
    out["events"] = std::move(es);
    return out;
}

AnimationState::Key AnimationState::sample(const Track& track, float time) {
    const std::vector<Key>& keys = track.keys;
    // fromJson() refuses a track without keys, but one built in code can have none; it yields a
    // default key.
    if (keys.empty()) return {};
    // After these two returns, `time` lies strictly between the first and last key, so at least
    // two keys exist and the walk below stops at a valid index.
    if (time <= keys.front().time) return keys.front();
    if (time >= keys.back().time) return keys.back();
    // The first key after `time`; keys are few, so a plain walk is enough.
    std::size_t next = 1;
    while (next < keys.size() && keys[next].time <= time) ++next;
    const Key& a = keys[next - 1];
    const Key& b = keys[next];
    // Active is stepped: the earlier key's value holds until the time of the next key is reached.
    if (track.property == Property::Active) return a;
    const float span = b.time - a.time;
    // The ease comes from the later key, as it shapes the way into that key. From 0 at time 0 to
    // 1.2 at time 0.3 with InQuad, time 0.15 gives progress 0.5, eased to 0.25, and so a value of
    // 0.3.
    const float u = span > 0 ? evaluateEase(b.ease, (time - a.time) / span) : 1.0f;
    Key out = a;
    out.time = time;
    // Vector and colour are both blended whatever the property is. readKey() fills only the one in
    // use, and the other holds its default in both keys.
    out.vector = {lerp(a.vector.x, b.vector.x, u), lerp(a.vector.y, b.vector.y, u), lerp(a.vector.z, b.vector.z, u)};
    out.color = {lerp(a.color.r, b.color.r, u), lerp(a.color.g, b.color.g, u), lerp(a.color.b, b.color.b, u),
                 lerp(a.color.a, b.color.a, u)};
    return out;
}

} // namespace engine

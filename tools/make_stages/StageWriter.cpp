#include "StageWriter.h"

#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace stages {

namespace {

using json = nlohmann::ordered_json;

// Component and field names as the game registers them.
namespace names {
constexpr const char* kStageData = "StageData";
constexpr const char* kSprite = "SpriteRenderer";
constexpr const char* kText = "TextRenderer";
constexpr const char* kBody = "Rigidbody";
constexpr const char* kBox = "BoxCollider";
constexpr const char* kCircle = "CircleCollider";
constexpr const char* kHinge = "HingeJoint";
constexpr const char* kMotorFlipper = "FlipNoTween";
constexpr const char* kTweenFlipper = "Flip";
constexpr const char* kSticky = "StickyWall";
constexpr const char* kWater = "EggParticle";
constexpr const char* kShape = "ShapeRenderer";
constexpr const char* kParticles = "ParticleSystem";
constexpr const char* kParticleArt = "ParticleRenderer";
constexpr const char* kMagnet = "Magnet";
constexpr const char* kMagnetBar = "MagnetBar";
constexpr const char* kMagnetTrigger = "MagnetTrigger";
constexpr const char* kMagnetGroup = "ElectroMagnet";
constexpr const char* kBarFollower = "MagnetBarFollower";
} // namespace names

// Sprite sizes in world units at scale 1 (100 sprite pixels to a unit).
constexpr float kPlankLength = 2.0f, kPlankThickness = 0.3f;
constexpr float kWallWidth = 0.3f, kWallHeight = 2.0f;
constexpr float kSpikesLength = 1.0f, kSpikesHeight = 0.3f;
constexpr float kWaterWidth = 2.0f, kWaterHeight = 1.0f;
constexpr float kFlipperLength = 2.0f, kFlipperThickness = 0.4f;
constexpr float kMagnetSize = 0.8f;
constexpr float kBarLength = 2.0f, kBarThickness = 0.3f;
constexpr float kGroupWidth = 1.0f;
// How high above a ledge an egg still counts as resting on it.
constexpr float kGroundDepth = 0.8f;

// The look of the world a stage belongs to: its backdrop and the colours its
// planks, walls, blocks and ledges are painted in. A world without a colour for
// a piece keeps the piece's own picture.
struct WorldLook {
    std::string name;
    std::string backdrop;
    std::string hintColour = "#3B2A5CCC";
    std::map<std::string, std::string> colours;

    // The picture and tint of a piece kind: the plain picture tinted when the
    // world paints that kind, else the kind's own picture.
    std::pair<std::string, std::string> art(const std::string& kind, const std::string& own) const {
        auto it = colours.find(kind);
        if (it == colours.end()) return {own, ""};
        return {"Sprites/Worlds/" + kind + "_plain", it->second};
    }
};

float num(const json& piece, const char* key, float fallback) {
    auto it = piece.find(key);
    return it == piece.end() ? fallback : it->get<float>();
}

json vec(const json& piece, const char* key) {
    auto it = piece.find(key);
    if (it == piece.end() || !it->is_array() || it->size() != 2)
        throw std::runtime_error(std::string("piece ") + piece.dump() + " needs \"" + key + "\": [x, y]");
    return *it;
}

json sprite(const std::string& path, int order = 0, const std::string& tint = "") {
    json s = {{"type", names::kSprite}, {"sprite", {{"asset", path}}}, {"orderInLayer", order}};
    if (!tint.empty()) s["color"] = tint;
    return s;
}

json box(float w, float h, bool trigger = false) {
    json b = {{"type", names::kBox}, {"size", {w, h}}};
    if (trigger) b["isTrigger"] = true;
    return b;
}

json staticPiece(const std::string& name, const json& at, float angle, json scale,
                 const std::pair<std::string, std::string>& art, json collider) {
    return {{"name", name},
            {"position", at},
            {"rotation", angle},
            {"scale", std::move(scale)},
            {"components", json::array({sprite(art.first, 1, art.second), std::move(collider)})}};
}

json plank(const json& p, const WorldLook& look) {
    const float len = num(p, "len", 2);
    return staticPiece("Plank", vec(p, "at"), num(p, "angle", 0), {len / kPlankLength, 1},
                       look.art("plank", "Sprites/plank"), box(kPlankLength, kPlankThickness));
}

json wall(const json& p, const WorldLook& look) {
    const float h = num(p, "len", 2);
    return staticPiece("Wall", vec(p, "at"), num(p, "angle", 0), {1, h / kWallHeight}, look.art("wall", "Sprites/wall"),
                       box(kWallWidth, kWallHeight));
}

// A green wall: on a sticky-wall stage it holds whatever touches it; on any
// other stage it is an ordinary wall.
json sticky(const json& p) {
    const float h = num(p, "len", 2);
    json o = staticPiece("StickyWall", vec(p, "at"), num(p, "angle", 0), {1, h / kWallHeight},
                         {"Sprites/wall_sticky", ""}, box(kWallWidth, kWallHeight));
    o["components"].push_back({{"type", names::kSticky}});
    return o;
}

json block(const json& p, const WorldLook& look) {
    const float s = num(p, "size", 1);
    return staticPiece("Block", vec(p, "at"), num(p, "angle", 0), {s, s}, look.art("block", "Sprites/block"),
                       box(1, 1));
}

// A picture without a collider that dresses the stage (a shell, a jar, a star):
// Sprites/Props/<art>, drawn behind the pieces.
json decoration(const json& p) {
    const std::string art = p.value("art", std::string());
    if (art.empty() || art.find_first_of("/.\\") != std::string::npos)
        throw std::runtime_error("a decoration needs \"art\": a picture name under Sprites/Props: " + p.dump());
    const float s = num(p, "size", 1);
    return {{"name", "Decoration"},
            {"position", vec(p, "at")},
            {"rotation", num(p, "angle", 0)},
            {"scale", {s, s}},
            {"components", json::array({sprite("Sprites/Props/" + art, 0)})}};
}

json spikes(const json& p) {
    const float len = num(p, "len", 1);
    return {{"name", "Spikes"},
            {"tag", "Respawn"},
            {"position", vec(p, "at")},
            {"rotation", num(p, "angle", 0)},
            {"scale", {len / kSpikesLength, 1}},
            {"components", json::array({sprite("Sprites/spikes", 1), box(kSpikesLength, kSpikesHeight * 0.8f, true)})}};
}

json water(const json& p) {
    const float w = num(p, "w", 2), h = num(p, "h", 1);
    static const char* kColours[] = {"BLUE_SPLASH", "YELLOW_SPLASH", "REDDARK_SPLASH"};
    const int colour = static_cast<int>(num(p, "colour", 1));
    if (colour < 1 || colour > 3) throw std::runtime_error("water colour must be 1, 2 or 3");
    return {{"name", "Water"},
            {"position", vec(p, "at")},
            {"scale", {w / kWaterWidth, h / kWaterHeight}},
            {"components", json::array({sprite("Sprites/water", 3),
                                        box(kWaterWidth, kWaterHeight * 0.9f, true),
                                        {{"type", names::kWater}, {"particleType", kColours[colour - 1]}}})}};
}

json ground(const json& p) {
    const float len = num(p, "len", 2);
    return {{"name", "Ground"},
            {"tag", "Ground"},
            {"position", vec(p, "at")},
            {"rotation", num(p, "angle", 0)},
            {"components", json::array({box(len, 0.4f, true)})}};
}

// A flipper turns about `at`; "side" says where its paddle points ("right" or
// "left"). Motor flippers hang on a hinge; tween flippers are turned by code.
json flipper(const json& p) {
    const bool pointsLeft = p.value("side", std::string("right")) == "left";
    const float len = num(p, "len", kFlipperLength);
    const float k = len / kFlipperLength;
    const float dir = pointsLeft ? -1.0f : 1.0f;
    json art = {{"name", "Paddle"},
                {"scale", {k, 1}},
                {"components", json::array({{{"type", names::kSprite},
                                             {"sprite", {{"asset", "Sprites/flipper"}}},
                                             // The turning end of the picture; a mirrored picture
                                             // mirrors its pivot with it.
                                             {"pivot", {0.1f, 0.5f}},
                                             {"flipX", pointsLeft},
                                             {"orderInLayer", 2}}})}};
    json collider = {
        {"type", names::kBox}, {"size", {len * 0.9f, kFlipperThickness * 0.7f}}, {"offset", {dir * len * 0.45f, 0}}};
    const bool tweened = p.value("drive", std::string("motor")) == "tween";
    // Kicking flippers are golden, so a player tells them from the swinging ones.
    if (tweened) art["components"][0]["color"] = "#FFC860";
    json o = {{"name", "Flipper"}, {"position", vec(p, "at")}, {"children", json::array({art})}};
    if (tweened) {
        o["components"] = json::array({{{"type", names::kBody}, {"bodyType", "Kinematic"}},
                                       collider,
                                       {{"type", names::kTweenFlipper}, {"forcePower", num(p, "force", 5)}}});
        return o;
    }
    // At rest the tip hangs down against its stop; a press drives it up and a
    // release lets it fall back. `speed` is the flipper's own turning speed
    // (degrees per second) and `swing` how far it turns each way from its drawn angle.
    const float turn = num(p, "speed", 400);
    const float speed = turn * (pointsLeft ? 1.0f : -1.0f);
    const float swing = num(p, "swing", 30);
    o["rotation"] = num(p, "angle", 0);
    o["components"] = json::array({{{"type", names::kBody}, {"bodyType", "Dynamic"}, {"mass", 2}},
                                   collider,
                                   {{"type", names::kHinge},
                                    {"anchor", {0, 0}},
                                    {"useMotor", true},
                                    {"motorSpeed", speed},
                                    {"maxMotorTorque", num(p, "torque", 2000)},
                                    {"useLimits", true},
                                    {"lowerAngle", -swing},
                                    {"upperAngle", swing}},
                                   {{"type", names::kMotorFlipper}, {"speed", speed}}});
    return o;
}

// A plank with grass on top: an egg that comes to rest on it lies in a zone
// tagged "Ground", where it can be pulled back and flung.
json ledge(const json& p, const WorldLook& look) {
    const float len = num(p, "len", 2);
    json o = staticPiece("Ledge", vec(p, "at"), num(p, "angle", 0), {len / kPlankLength, 1},
                         look.art("ledge", "Sprites/ledge"), box(kPlankLength, kPlankThickness));
    // The zone is a child, so it tilts with the ledge; the parent's x scale
    // stretches it to the ledge's length.
    o["children"] = json::array({{{"name", "Ground"},
                                  {"tag", "Ground"},
                                  {"position", {0, kPlankThickness / 2 + kGroundDepth / 2}},
                                  {"components", json::array({box(kPlankLength, kGroundDepth, true)})}}});
    return o;
}

// Names that pieces of the magnet worlds refer to one another by.
struct PieceIds {
    int magnets = 0, groups = 0, gates = 0;
    std::string firstBar;
};

bool isSouth(const json& p) {
    const std::string pole = p.value("pole", std::string("north"));
    if (pole != "north" && pole != "south")
        throw std::runtime_error("a magnet's pole is \"north\" or \"south\": " + p.dump());
    return pole == "south";
}

// One magnet object. A South magnet names the bar that shows whether it is
// switched on (its own "bar", else the stage's first gate).
json magnetObject(const std::string& name, const json& at, float angle, bool south, float force, const json& p,
                  const PieceIds& ids) {
    json components = json::array({sprite(south ? "Sprites/magnet_south" : "Sprites/magnet_north", 2),
                                   box(kMagnetSize * 0.8f, kMagnetSize * 0.7f)});
    json m = {{"type", names::kMagnet}, {"MagnetForce", force}, {"MagneticPole", south ? "South" : "North"}};
    if (south) {
        const std::string bar = p.value("bar", ids.firstBar);
        if (bar.empty())
            throw std::runtime_error("a South magnet needs a gate on its stage to switch it on: " + p.dump());
        m["magnetBar"] = {{"ref", bar}, {"component", names::kMagnetBar}};
    }
    components.push_back(m);
    if (south) components.push_back({{"type", names::kBarFollower}});
    return {{"name", name}, {"position", at}, {"rotation", angle}, {"components", components}};
}

json magnet(const json& p, PieceIds& ids) {
    const std::string name = "Magnet" + std::to_string(++ids.magnets);
    return magnetObject(name, vec(p, "at"), num(p, "angle", 0), isSouth(p), num(p, "force", 30), p, ids);
}

// A group of magnets on one coil: the coil gives them all its strength when the
// stage starts. Their places are relative to the coil.
json group(const json& p, PieceIds& ids) {
    const std::string name = "Coil" + std::to_string(++ids.groups);
    const float w = num(p, "w", 2);
    json children = json::array({{{"name", "Coil"},
                                  {"scale", {w / kGroupWidth, 1}},
                                  {"components", json::array({sprite("Sprites/electro", 1)})}}});
    const json& list = p.at("magnets");
    if (!list.is_array() || list.empty()) throw std::runtime_error("a coil needs \"magnets\": " + p.dump());
    int k = 0;
    for (const json& m : list) {
        // The coil hands out its strength; the magnets' own is only a placeholder.
        children.push_back(
            magnetObject("M" + std::to_string(++k), vec(m, "at"), num(m, "angle", 0), isSouth(m), 0, m, ids));
    }
    return {{"name", name},
            {"position", vec(p, "at")},
            {"rotation", num(p, "angle", 0)},
            {"components", json::array({{{"type", names::kMagnetGroup}, {"MagnetForce", num(p, "force", 30)}}})},
            {"children", children}};
}

json spark(const char* name, float x, float y) {
    return {{"name", name},
            {"active", false},
            {"position", {x, y}},
            {"components", json::array({{{"type", names::kParticles},
                                         {"loop", true},
                                         {"duration", 1.0},
                                         {"rate", 18},
                                         {"maxParticles", 24},
                                         {"seed", 7},
                                         {"lifetime", {0.25, 0.45}},
                                         {"speed", {0.8, 1.8}},
                                         {"size", {0.14, 0.24}},
                                         {"spread", 360},
                                         {"startColors", {"#E8FDFF", "#8FF3FF"}},
                                         {"colorOverLife", {"#FFFFFFFF", "#8FF3FF00"}}},
                                        {{"type", names::kParticleArt}, {"orderInLayer", 4}}})}};
}

// A gate of a magnet world: the egg passing through its zone switches on the
// South magnets. Its bar, along the top of the zone, lights up and sparks while
// they are on.
json gate(const json& p, PieceIds& ids) {
    const std::string name = "Gate" + std::to_string(++ids.gates);
    if (ids.firstBar.empty()) ids.firstBar = name;
    const float w = num(p, "w", 2), h = num(p, "h", 0.8f);
    const float top = h / 2;
    json frame = {{"name", "Bar"},
                  {"position", {0, top}},
                  {"scale", {w / kBarLength, 1}},
                  {"components", json::array({sprite("Sprites/magnet_bar", 3)})}};
    json signal = {{"name", "Signal"},
                   {"active", false},
                   {"position", {0, top}},
                   {"scale", {w / kBarLength, 1}},
                   {"components", json::array({sprite("Sprites/magnet_bar_lit", 4)})}};
    json field = {{"name", "Field"},
                  {"components", json::array({{{"type", names::kShape},
                                               {"shape", "Rectangle"},
                                               {"size", {w, h}},
                                               {"color", "#7FD8F036"},
                                               {"orderInLayer", 0}}})}};
    return {{"name", name},
            {"position", vec(p, "at")},
            {"rotation", num(p, "angle", 0)},
            {"components",
             json::array({box(w, h, true),
                          {{"type", names::kMagnetTrigger}},
                          {{"type", names::kMagnetBar},
                           {"signal", {{"ref", name + "/Signal"}}},
                           {"electricMagnet", {{{"ref", name + "/SparkLeft"}}, {{"ref", name + "/SparkRight"}}}}}})},
            {"children", json::array({field, frame, signal, spark("SparkLeft", -w / 2 + 0.1f, top),
                                      spark("SparkRight", w / 2 - 0.1f, top)})}};
}

json piece(const json& p, PieceIds& ids, const WorldLook& look) {
    const std::string kind = p.value("kind", std::string());
    if (kind == "ledge") return ledge(p, look);
    if (kind == "deco") return decoration(p);
    if (kind == "magnet") return magnet(p, ids);
    if (kind == "coil") return group(p, ids);
    if (kind == "gate") return gate(p, ids);
    if (kind == "plank") return plank(p, look);
    if (kind == "wall") return wall(p, look);
    if (kind == "block") return block(p, look);
    if (kind == "sticky") return sticky(p);
    if (kind == "spikes") return spikes(p);
    if (kind == "water") return water(p);
    if (kind == "ground") return ground(p);
    if (kind == "flipper") return flipper(p);
    throw std::runtime_error("unknown piece kind \"" + kind + "\" in " + p.dump());
}

constexpr float kStageLift = 0.5f;

json point(const char* name, const json& at) { return {{"name", name}, {"position", at}}; }

WorldLook lookOf(const json& worlds, int number) {
    WorldLook look;
    if (!worlds.is_array()) return look;
    int first = 0;
    for (const json& w : worlds) {
        const int from = w.at("first").get<int>();
        if (from <= first) throw std::runtime_error("worlds must be listed in stage order: " + w.value("name", ""));
        first = from;
        if (from > number) break;
        look = WorldLook{};
        look.name = w.value("name", std::string());
        look.backdrop = w.value("backdrop", std::string());
        look.hintColour = w.value("hint", look.hintColour);
        if (w.contains("colours")) {
            for (const auto& [kind, colour] : w["colours"].items()) look.colours[kind] = colour.get<std::string>();
        }
    }
    return look;
}

} // namespace

json stageTemplate(const json& layout, int number, const json& worlds) {
    const WorldLook look = lookOf(worlds, number);
    json children = json::array();
    // The world's backdrop covers the frame behind everything on the stage; the
    // stage sits lifted, so the backdrop is lowered by as much to stay centred.
    if (!look.backdrop.empty()) {
        children.push_back({{"name", "Backdrop"},
                            {"position", {0, -kStageLift}},
                            {"components", json::array({sprite(look.backdrop, -90)})}});
    }
    children.push_back(point("StartPoint", vec(layout, "start")));
    children.push_back(point("EndPoint", vec(layout, "end")));
    children.push_back(point("PanPoint", vec(layout, "pan")));
    if (layout.contains("hint")) {
        children.push_back({{"name", "Hint"},
                            {"position", layout.value("hintAt", json::array({0, 2.6}))},
                            {"components", json::array({{{"type", names::kText},
                                                         {"text", layout["hint"]},
                                                         {"fontSize", 0.38},
                                                         {"color", look.hintColour},
                                                         {"alignment", "MiddleCenter"},
                                                         {"bold", true},
                                                         {"orderInLayer", 5}}})}});
    }
    // Whatever falls past the frame cracks and comes again.
    children.push_back({{"name", "OutOfBounds"},
                        {"tag", "Respawn"},
                        {"position", {0, -10.2}},
                        {"components", json::array({box(14, 1.2f, true)})}});
    bool motorFlipper = false;
    PieceIds ids;
    // Gates first, so a South magnet drawn before its gate still finds the bar.
    for (const json& p : layout.at("pieces")) {
        if (p.value("kind", "") == "gate" && ids.firstBar.empty()) ids.firstBar = "Gate1";
    }
    for (const json& p : layout.at("pieces")) {
        children.push_back(piece(p, ids, look));
        motorFlipper = motorFlipper || (p.value("kind", "") == "flipper" && p.value("drive", "motor") == "motor");
    }
    // The held press that drops the egg is heard by the motor flippers; a stage
    // without one gets a flipper with no hinge, which only does that.
    if (!motorFlipper) {
        children.push_back({{"name", "Dropper"}, {"components", json::array({{{"type", names::kMotorFlipper}}})}});
    }
    // The whole stage sits a little above the frame's middle, so the bottom strip,
    // where the banner advert shows, holds nothing the player needs to see.
    return {{"name", "Stage" + std::to_string(number)},
            {"position", {0, kStageLift}},
            {"components", json::array({{{"type", names::kStageData},
                                         {"startPoint", {{"ref", "StartPoint"}}},
                                         {"endPoint", {{"ref", "EndPoint"}}},
                                         {"panPoint", {{"ref", "PanPoint"}}},
                                         {"isWater", layout.value("water", false)},
                                         {"isMagnet", layout.value("magnet", false)}}})},
            {"children", children}};
}

json stageList(const std::vector<json>& files) {
    json list = json::array();
    for (std::size_t f = 0; f < files.size(); ++f) {
        const json& stages = files[f].at("stages");
        if (!stages.is_array())
            throw std::runtime_error("\"stages\" must be a list (layouts file " + std::to_string(f + 1) + ")");
        for (const json& layout : stages) {
            const int place = static_cast<int>(list.size()) + 1;
            if (layout.contains("number") && layout["number"].get<int>() != place) {
                throw std::runtime_error("stage \"number\": " + layout["number"].dump() + " stands at place " +
                                         std::to_string(place) + " (layouts file " + std::to_string(f + 1) + ")");
            }
            list.push_back(layout);
        }
    }
    if (list.empty()) throw std::runtime_error("the layouts hold no stages");
    if (list.size() > static_cast<std::size_t>(kStageCount))
        throw std::runtime_error("the layouts hold " + std::to_string(list.size()) + " stages, more than " +
                                 std::to_string(kStageCount));
    return list;
}

int writeAll(const std::vector<json>& files, const std::filesystem::path& root, int only) {
    if (files.empty()) throw std::runtime_error("no layouts");
    const json list = stageList(files);
    const json& worlds = files.front().contains("worlds") ? files.front()["worlds"] : json();
    const std::filesystem::path folder = root / "Prefabs" / "Stage";
    std::filesystem::create_directories(folder);
    // Past the drawn stages the game cycles through layouts `repeatFrom` to
    // `repeat` (all of them when the layouts do not say).
    const std::size_t drawn = list.size();
    const std::size_t repeat = files.front().value("repeat", drawn);
    if (repeat < 1 || repeat > drawn)
        throw std::runtime_error("\"repeat\" must lie between 1 and the number of layouts");
    const std::size_t from = files.front().value("repeatFrom", std::size_t{1});
    if (from < 1 || from > repeat) throw std::runtime_error("\"repeatFrom\" must lie between 1 and \"repeat\"");
    int written = 0;
    for (int n = 1; n <= kStageCount; ++n) {
        if (only != 0 && n != only) continue;
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const json& layout = list[i < drawn ? i : from - 1 + (i - drawn) % (repeat - from + 1)];
        json t;
        try {
            t = stageTemplate(layout, n, worlds);
        } catch (const std::exception& e) {
            throw std::runtime_error("stage " + std::to_string(n) + ": " + e.what());
        }
        // Written beside and then moved into place, so a game starting meanwhile
        // reads the old template or the new one, never half of one.
        const std::filesystem::path file = folder / ("Stage" + std::to_string(n) + ".json");
        const std::filesystem::path part = folder / ("Stage" + std::to_string(n) + ".json.part");
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << t.dump(1) << '\n';
            if (!out) throw std::runtime_error("cannot write " + part.string());
        }
        std::filesystem::rename(part, file);
        ++written;
    }
    return written;
}

} // namespace stages

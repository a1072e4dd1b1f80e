#include "StageWriter.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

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
} // namespace names

// Sprite sizes in world units at scale 1 (100 sprite pixels to a unit).
constexpr float kPlankLength = 2.0f, kPlankThickness = 0.3f;
constexpr float kWallWidth = 0.3f, kWallHeight = 2.0f;
constexpr float kSpikesLength = 1.0f, kSpikesHeight = 0.3f;
constexpr float kWaterWidth = 2.0f, kWaterHeight = 1.0f;
constexpr float kFlipperLength = 2.0f, kFlipperThickness = 0.4f;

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

json sprite(const std::string& path, int order = 0) {
    return {{"type", names::kSprite}, {"sprite", {{"asset", path}}}, {"orderInLayer", order}};
}

json box(float w, float h, bool trigger = false) {
    json b = {{"type", names::kBox}, {"size", {w, h}}};
    if (trigger) b["isTrigger"] = true;
    return b;
}

json staticPiece(const std::string& name, const json& at, float angle, json scale, const std::string& art, json collider) {
    return {{"name", name},
            {"position", at},
            {"rotation", angle},
            {"scale", std::move(scale)},
            {"components", json::array({sprite(art, 1), std::move(collider)})}};
}

json plank(const json& p) {
    const float len = num(p, "len", 2);
    return staticPiece("Plank", vec(p, "at"), num(p, "angle", 0), {len / kPlankLength, 1},
                       "Sprites/plank", box(kPlankLength, kPlankThickness));
}

json wall(const json& p) {
    const float h = num(p, "len", 2);
    return staticPiece("Wall", vec(p, "at"), num(p, "angle", 0), {1, h / kWallHeight}, "Sprites/wall",
                       box(kWallWidth, kWallHeight));
}

// A green wall: on a sticky-wall stage it holds whatever touches it; on any
// other stage it is an ordinary wall.
json sticky(const json& p) {
    const float h = num(p, "len", 2);
    json o = staticPiece("StickyWall", vec(p, "at"), num(p, "angle", 0), {1, h / kWallHeight}, "Sprites/wall_sticky",
                         box(kWallWidth, kWallHeight));
    o["components"].push_back({{"type", names::kSticky}});
    return o;
}

json block(const json& p) {
    const float s = num(p, "size", 1);
    return staticPiece("Block", vec(p, "at"), num(p, "angle", 0), {s, s}, "Sprites/block", box(1, 1));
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
            {"components", json::array({sprite("Sprites/water", 3), box(kWaterWidth, kWaterHeight * 0.9f, true),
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
                                              {"pivot", {0.1f, 0.5f}}, // the hinge end; mirrored with the picture
                                              {"flipX", pointsLeft},
                                              {"orderInLayer", 2}}})}};
    json collider = {{"type", names::kBox},
                     {"size", {len * 0.9f, kFlipperThickness * 0.7f}},
                     {"offset", {dir * len * 0.45f, 0}}};
    const bool tweened = p.value("drive", std::string("motor")) == "tween";
    // Kicking flippers are golden, so a player tells them from the swinging ones.
    if (tweened) art["components"][0]["color"] = "#FFC860";
    json o = {{"name", "Flipper"}, {"position", vec(p, "at")}, {"children", json::array({art})}};
    if (tweened) {
        o["components"] = json::array({{{"type", names::kBody}, {"bodyType", "Kinematic"}}, collider,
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

json piece(const json& p) {
    const std::string kind = p.value("kind", std::string());
    if (kind == "plank") return plank(p);
    if (kind == "wall") return wall(p);
    if (kind == "block") return block(p);
    if (kind == "sticky") return sticky(p);
    if (kind == "spikes") return spikes(p);
    if (kind == "water") return water(p);
    if (kind == "ground") return ground(p);
    if (kind == "flipper") return flipper(p);
    throw std::runtime_error("unknown piece kind \"" + kind + "\" in " + p.dump());
}

constexpr float kStageLift = 0.5f;

json point(const char* name, const json& at) { return {{"name", name}, {"position", at}}; }

} // namespace

json stageTemplate(const json& layout, int number) {
    json children = json::array();
    children.push_back(point("StartPoint", vec(layout, "start")));
    children.push_back(point("EndPoint", vec(layout, "end")));
    children.push_back(point("PanPoint", vec(layout, "pan")));
    if (layout.contains("hint")) {
        children.push_back({{"name", "Hint"},
                            {"position", layout.value("hintAt", json::array({0, 2.6}))},
                            {"components", json::array({{{"type", names::kText},
                                                         {"text", layout["hint"]},
                                                         {"fontSize", 0.38},
                                                         {"color", "#3B2A5CCC"},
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
    for (const json& p : layout.at("pieces")) {
        children.push_back(piece(p));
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

int writeAll(const json& layouts, const std::filesystem::path& root) {
    const json& list = layouts.at("stages");
    if (!list.is_array() || list.empty()) throw std::runtime_error("the layouts hold no stages");
    const std::filesystem::path folder = root / "Prefabs" / "Stage";
    std::filesystem::create_directories(folder);
    for (int n = 1; n <= kStageCount; ++n) {
        const json& layout = list[static_cast<std::size_t>(n - 1) % list.size()];
        const std::filesystem::path file = folder / ("Stage" + std::to_string(n) + ".json");
        json t = stageTemplate(layout, n);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << t.dump(1) << '\n';
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }
    return kStageCount;
}

} // namespace stages

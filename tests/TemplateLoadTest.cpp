// Reading template files: every field kind, the strict reports of broken files
// and the debug dump that comes from the same registration.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// The gap between 0 and 3 is deliberate: 2 lies within the range but belongs to no name, so it has
// to be refused.
enum class LoadMood { Calm = 0, Wild = 3 };

// A small second type for components to refer to, and one that a reference can wrongly miss.
class LoadMarker : public engine::Component {
public:
    int level = 0;
};

// Holds the field kinds the loader knows, some in more than one spelling. Most plain values start
// out different from what the file below gives them, so a field that was skipped is noticed.
class LoadEverything : public engine::Component {
public:
    bool flag = false;
    int count = 7; // left out of the file below: keeps this value
    // Takes 0 to 255: the 200 in the file fits, while the 300 among the broken cases does not.
    unsigned char small = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    LoadMood mood = LoadMood::Calm;
    // The same enum as mood, given as the number 3 in the file instead of by name.
    LoadMood moodByNumber = LoadMood::Calm;
    Vec2 offset;
    Vec3 point;
    Color tint;
    Color tintList;
    Ref<SceneObject> target;
    Ref<SceneObject> self;
    // A typed reference is checked against LoadMarker when it is resolved, while the one below
    // accepts a component of any type.
    Ref<LoadMarker> marker;
    Ref<engine::Component> anyMarker;
    engine::SpriteAsset sprite;
    engine::AudioClipAsset clip;
    engine::TemplateAsset spawn;
    std::vector<int> counts;
    // std::vector<bool> packs its elements and hands out proxies instead of references, so it
    // needs a reading path that does not bind to a bool&.
    std::vector<bool> switches;
    std::vector<Ref<SceneObject>> points;
    std::vector<Color> colors;
    nlohmann::json states;
};

// The objects of one source file are initialised from top to bottom, so the names are known before
// LoadEverything is registered with its two enum fields.
const bool moodNames =
    engine::ComponentRegistry::defineEnum<LoadMood>({{LoadMood::Calm, "Calm"}, {LoadMood::Wild, "Wild"}});
const bool markerRegistered =
    engine::ComponentRegistry::define<LoadMarker>("LoadMarker").field("level", &LoadMarker::level);
// The string is what a file writes as "type". The chain yields a value that initialises the
// constant, which makes the registration run before main.
const bool everythingRegistered = engine::ComponentRegistry::define<LoadEverything>("LoadEverything")
                                      .field("flag", &LoadEverything::flag)
                                      .field("count", &LoadEverything::count)
                                      .field("small", &LoadEverything::small)
                                      .field("speed", &LoadEverything::speed)
                                      .field("precise", &LoadEverything::precise)
                                      .field("label", &LoadEverything::label)
                                      .field("mood", &LoadEverything::mood)
                                      .field("moodByNumber", &LoadEverything::moodByNumber)
                                      .field("offset", &LoadEverything::offset)
                                      .field("point", &LoadEverything::point)
                                      .field("tint", &LoadEverything::tint)
                                      .field("tintList", &LoadEverything::tintList)
                                      .field("target", &LoadEverything::target)
                                      .field("self", &LoadEverything::self)
                                      .field("marker", &LoadEverything::marker)
                                      .field("anyMarker", &LoadEverything::anyMarker)
                                      .field("sprite", &LoadEverything::sprite)
                                      .field("clip", &LoadEverything::clip)
                                      .field("spawn", &LoadEverything::spawn)
                                      .field("counts", &LoadEverything::counts)
                                      .field("switches", &LoadEverything::switches)
                                      .field("points", &LoadEverything::points)
                                      .field("colors", &LoadEverything::colors)
                                      .field("states", &LoadEverything::states);

// Gives each test a fresh folder on disk with a store reading from it. Tests write their template
// files first and then ask the store for them by path without the extension.
class TemplateLoadTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/sunnyside-template-load-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // References to assets are only checked for a matching file while a template loads, so
        // these stubs do not need to be a real picture or sound.
        write("Sprites/egg.svg", "<svg/>");
        write("Audio/SFX/click.wav", "RIFF");
        write("Prefabs/Particles/Crack.json", R"({"name": "Crack"})");
        store = std::make_unique<engine::ResourceStore>(engine, folder);
    }
    void TearDown() override {
        // The store is released before its folder is deleted and, as TearDown runs before the
        // fixture's base is destroyed, while the engine still exists.
        store.reset();
        fs::remove_all(folder);
    }
    void write(const std::string& relative, const std::string& text) {
        const fs::path file = folder / relative;
        fs::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the store looks for the file.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path folder;
    std::unique_ptr<engine::ResourceStore> store; // goes before the engine
};

// Leaves out "count" to show that a default survives, and has a null among the points and a
// "$note" that must be passed over. Paths in "ref" start below the root, which is why the root
// itself is the empty path. Arm is inactive and its marker disabled, and references must find them
// all the same.
const char* kEverything = R"({
  "name": "Machine", "tag": "Pan", "position": [1, 2], "rotation": 45, "scale": [2, 3],
  "components": [{
    "type": "LoadEverything",
    "flag": true, "small": 200, "speed": 2.5, "precise": 0.125, "label": "hello",
    "mood": "Wild", "moodByNumber": 3,
    "offset": [0.5, -1], "point": [1, 2, 3],
    "tint": "#FF000080", "tintList": [0, 0.5, 1],
    "target": {"ref": "Arm/Hand"}, "self": {"ref": ""},
    "marker": {"ref": "Arm", "component": "LoadMarker"}, "anyMarker": {"ref": "Arm"},
    "sprite": {"asset": "Sprites/egg"}, "clip": {"asset": "Audio/SFX/click"},
    "spawn": {"asset": "Prefabs/Particles/Crack"},
    "counts": [1, 2, 3], "switches": [true, false, true],
    "points": [{"ref": "Arm"}, null, {"ref": "Arm/Hand"}],
    "colors": ["#00FF00", [1, 1, 1, 0]],
    "states": [{"name": "Idle", "loop": true}, {"name": "Pop", "frames": [0.5, {"ref": "not resolved"}]}],
    "$note": "keys beginning with $ are notes"
  }],
  "children": [
    {"name": "Arm", "active": false, "position": [0, 1, -2], "scale": 0.5,
     "components": [{"type": "LoadMarker", "level": 4, "enabled": false}],
     "children": [{"name": "Hand"}]}
  ]
})";

TEST_F(TemplateLoadTest, ReadsEveryFieldKindAndTheObjectTree) {
    write("Prefabs/Machine.json", kEverything);
    engine::LogCapture log;
    engine::Template* t = store->findTemplate("Prefabs/Machine");
    ASSERT_NE(t, nullptr);
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;

    SceneObject& root = t->root();
    EXPECT_EQ(root.name(), "Machine");
    EXPECT_EQ(root.tag(), "Pan");
    EXPECT_EQ(root.localPosition(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(root.localRotation(), 45);
    // A scale of two numbers gets 1 as its z, where the position above got 0.
    EXPECT_EQ(root.localScale(), Vec3(2, 3, 1));
    SceneObject* arm = root.find("Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_EQ(arm->localPosition(), Vec3(0, 1, -2));
    // A single number scales all three axes, z included.
    EXPECT_EQ(arm->localScale(), Vec3(0.5f, 0.5f, 0.5f));
    SceneObject* hand = root.find("Arm/Hand");
    ASSERT_NE(hand, nullptr);
    // An object without a "tag" gets this one, not an empty string.
    EXPECT_EQ(hand->tag(), "Untagged");

    auto* marker = arm->getComponent<LoadMarker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->level, 4);
    EXPECT_FALSE(marker->enabled());

    auto* e = root.getComponent<LoadEverything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    // Not in the file, so the value from the class stays; a loader that reset missing fields would
    // give 0.
    EXPECT_EQ(e->count, 7);
    EXPECT_EQ(e->small, 200);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_DOUBLE_EQ(e->precise, 0.125);
    EXPECT_EQ(e->label, "hello");
    EXPECT_EQ(e->mood, LoadMood::Wild);
    EXPECT_EQ(e->moodByNumber, LoadMood::Wild);
    EXPECT_EQ(e->offset, Vec2(0.5f, -1));
    EXPECT_EQ(e->point, Vec3(1, 2, 3));
    // In the eight-digit form the last two digits are the opacity: 80 in hexadecimal is 128, so
    // alpha is 128 / 255, about 0.502.
    EXPECT_EQ(e->tint, Color(1, 0, 0, 128.0f / 255.0f));
    // Three numbers leave the opacity out, and it becomes 1.
    EXPECT_EQ(e->tintList, Color(0, 0.5f, 1, 1));
    EXPECT_EQ(e->target.get(), hand);
    EXPECT_EQ(e->self.get(), &root);
    EXPECT_EQ(e->marker.get(), marker);
    // No component type is named in the file; Arm has just this one component, so the reference
    // leads to it.
    EXPECT_EQ(e->anyMarker.get(), marker);
    EXPECT_EQ(e->sprite.path, "Sprites/egg");
    // The path is written without an extension, and the loader finds the file that belongs to it.
    EXPECT_EQ(e->sprite.file, folder / "Sprites/egg.svg");
    EXPECT_EQ(e->clip.file, folder / "Audio/SFX/click.wav");
    EXPECT_EQ(e->spawn.path, "Prefabs/Particles/Crack");
    EXPECT_EQ(e->counts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->switches, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(e->points.size(), 3u);
    EXPECT_EQ(e->points[0].get(), arm);
    // A null keeps its place as an empty reference, so the entry after it stays at index 2.
    EXPECT_EQ(e->points[1].get(), nullptr);
    EXPECT_EQ(e->points[2].get(), hand);
    ASSERT_EQ(e->colors.size(), 2u);
    EXPECT_EQ(e->colors[0], Color(0, 1, 0, 1));
    // The fourth number is the opacity, given here as 0, so it must not be replaced by the default
    // of 1.
    EXPECT_EQ(e->colors[1], Color(1, 1, 1, 0));
    // Raw JSON is kept exactly as written; nothing inside it is taken as a reference.
    EXPECT_EQ(e->states, nlohmann::json::parse(R"([{"name": "Idle", "loop": true},
        {"name": "Pop", "frames": [0.5, {"ref": "not resolved"}]}])"));

    // A template asset is looked up only when asked for, in the current store.
    engine::ResourceStore::setCurrent(store.get());
    ASSERT_NE(e->spawn.get(), nullptr);
    EXPECT_EQ(e->spawn.get()->root().name(), "Crack");
    // TearDown destroys the store but does not touch the current one, so without this line a
    // dangling pointer would be left for the tests that follow.
    engine::ResourceStore::setCurrent(nullptr);
}

// The reader hands field values to their codecs in values it keeps from field to
// field; each field must still read exactly what its own text says, whatever kind of
// value the field before it held.
TEST_F(TemplateLoadTest, EachFieldReadsItsOwnValueWhateverTheFieldBeforeHeld) {
    // The three components give the same fields values of different sorts: positive then negative
    // numbers, lists of three, two and four entries, a filled, an empty and again a filled label,
    // and a different asset field each time. The last leaves "target" out. A value left over from
    // the previous component would therefore show.
    write("Prefabs/Kinds.json", R"({"name": "Kinds",
      "components": [
        {"type": "LoadEverything", "count": 3, "precise": 2, "counts": [1, 2, 3], "offset": [1, 2],
         "label": "first", "sprite": {"asset": "Sprites/egg"}, "target": {"ref": "Arm"}},
        {"type": "LoadEverything", "count": -4, "precise": -2.5, "counts": [-1, 5], "offset": [0.25, -3],
         "label": "", "clip": {"asset": "Audio/SFX/click"}, "target": {"ref": "Arm/Hand"}},
        {"type": "LoadEverything", "count": 9, "precise": -7, "counts": [4, -6, 8, 10], "offset": [-1, 0.5],
         "label": "third", "spawn": {"asset": "Prefabs/Particles/Crack"}, "anyMarker": {"ref": "Arm"}}],
      "children": [{"name": "Arm", "components": [{"type": "LoadMarker", "level": -2}],
                    "children": [{"name": "Hand", "position": [-1, 2]}]}]})");
    engine::LogCapture log;
    engine::Template* t = store->findTemplate("Prefabs/Kinds");
    ASSERT_NE(t, nullptr) << (log.lines().empty() ? "" : log.lines().front().text);
    SceneObject& root = t->root();
    SceneObject* arm = root.find("Arm");
    SceneObject* hand = root.find("Arm/Hand");
    ASSERT_TRUE(arm && hand);
    EXPECT_EQ(arm->getComponent<LoadMarker>()->level, -2);
    EXPECT_EQ(hand->localPosition(), Vec3(-1, 2, 0));

    std::vector<LoadEverything*> read;
    // The cast gives null for a component of another type, which the loop below catches by index.
    for (const auto& c : root.components()) read.push_back(dynamic_cast<LoadEverything*>(c.get()));
    ASSERT_EQ(read.size(), 3u);
    struct Expected {
        int count;
        double precise;
        std::vector<int> counts;
        Vec2 offset;
        std::string label;
        SceneObject* target;
    };
    // "precise" is written as the whole number 2 in the first component and as -2.5 in the second:
    // a double field has to take both. The null in the last row stands for the missing target.
    const Expected expected[] = {{3, 2, {1, 2, 3}, {1, 2}, "first", arm},
                                 {-4, -2.5, {-1, 5}, {0.25f, -3}, "", hand},
                                 {9, -7, {4, -6, 8, 10}, {-1, 0.5f}, "third", nullptr}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(read[i], nullptr);
        EXPECT_EQ(read[i]->count, expected[i].count);
        EXPECT_DOUBLE_EQ(read[i]->precise, expected[i].precise);
        EXPECT_EQ(read[i]->counts, expected[i].counts);
        EXPECT_EQ(read[i]->offset, expected[i].offset);
        EXPECT_EQ(read[i]->label, expected[i].label);
        EXPECT_EQ(read[i]->target.get(), expected[i].target);
    }
    EXPECT_EQ(read[0]->sprite.file, folder / "Sprites/egg.svg");
    // The sprite belongs to the first component and the clip to the second, so neither may turn up
    // in the other.
    EXPECT_TRUE(read[0]->clip.empty());
    EXPECT_EQ(read[1]->clip.file, folder / "Audio/SFX/click.wav");
    EXPECT_TRUE(read[1]->sprite.empty());
    EXPECT_EQ(read[2]->spawn.path, "Prefabs/Particles/Crack");
    EXPECT_EQ(read[2]->anyMarker.get(), arm->getComponent<LoadMarker>());
}

TEST_F(TemplateLoadTest, RootNameDefaultsToTheFileName) {
    write("Prefabs/Stage/Stage12.json", R"({"components": []})");
    engine::Template* t = store->findTemplate("Prefabs/Stage/Stage12");
    ASSERT_NE(t, nullptr);
    // Only the last part of the path is used; the folders do not become part of the name.
    EXPECT_EQ(t->root().name(), "Stage12");
    EXPECT_EQ(t->path(), "Prefabs/Stage/Stage12");
    EXPECT_EQ(t->file(), folder / "Prefabs/Stage/Stage12.json");
    // Only the last extension goes; a name is never cut at a folder's dot.
    write("Prefabs/v1.2/Gate.v2.json", R"({})");
    // The store is asked for "Gate.v2" without ".json". Cutting at a dot once more would give
    // "Gate", and cutting the whole path at its first dot would give "v1".
    engine::Template* dotted = store->findTemplate("Prefabs/v1.2/Gate.v2");
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(dotted->root().name(), "Gate.v2");
}

// Holds plain pointers and not strings, so texts put together at run time have to live in objects
// that outlast the table.
struct BrokenCase {
    const char* label;
    const char* text;
    const char* where;  // the place named in the report
    const char* reason; // a part of the reason
};

// Reserves the full length up front, since some of the texts below repeat their piece 100000
// times.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Objects nested through "children", and a raw JSON field nested in lists.
std::string nestedChildren(int depth) { return repeated("{\"children\":[", depth) + "{}" + repeated("]}", depth); }
// Deep enough to overflow the stack of a reader that recursed without a limit. It must stand above
// kBroken, which keeps a pointer into it and is initialised after it.
const std::string kDeepChildren = nestedChildren(100000);
// Each level costs two nestings, an object and a list. Forty levels and the innermost object make
// 81, below the limit of 100 on the text, so it is the limit of 32 on objects that answers.
const std::string kTooManyObjectLevels = nestedChildren(40);
// The root is the first object, so 32 steps down lead to the 33rd. The colon ends the path and
// keeps a longer one from matching.
const std::string kThirtyThirdObject = repeated("/children/0", 32) + ":";
// A raw field is kept as it is and never walked as objects, so only the limit on the text's
// nesting can stop this one.
const std::string kDeepRawField =
    R"({"components": [{"type": "LoadEverything", "states": )" + repeated("[", 100000) + repeated("]", 100000) + "}]}";

// Places are either a line and column, when the text cannot be parsed, or a path, when its content
// is wrong. In the truncated file 12 characters are present, so the end is met at column 13. In
// the deep children one level takes 13 characters and two nestings: 50 levels fill 650 columns and
// reach depth 100, so the brace at column 651 is the first one too deep. A place written with a
// closing colon also checks that the path ends there.
const BrokenCase kBroken[] = {
    {"syntax error", "{\n  \"name\": \"A\",\n  \"tag\": tru\n}", "line 3, column 13", "invalid literal"},
    {"truncated file", "{\"name\": \"A\"", "line 1, column 13", "unexpected end of input"},
    {"not an object", "[1, 2]", "at /:", "expected an object, got a list"},
    {"unknown object key", R"({"children": [{"name": "B", "colour": 1}]})", "/children/0/colour",
     "unknown key \"colour\""},
    {"unknown component type", R"({"components": [{"type": "Nope"}]})", "/components/0/type",
     "unknown component type \"Nope\""},
    {"component without type", R"({"components": [{"level": 1}]})", "/components/0:", "has no \"type\""},
    {"unknown field", R"({"children": [{}, {"components": [{"type": "LoadMarker", "levle": 1}]}]})",
     "/children/1/components/0/levle", "unknown field \"levle\" of LoadMarker"},
    {"string for a number", R"({"components": [{"type": "LoadEverything", "speed": "fast"}]})", "/components/0/speed",
     "expected a number, got a string (\"fast\")"},
    {"fraction for a whole number", R"({"components": [{"type": "LoadEverything", "count": 1.5}]})",
     "/components/0/count", "expected a whole number"},
    {"number out of range", R"({"components": [{"type": "LoadEverything", "small": 300}]})", "/components/0/small",
     "out of range"},
    {"number for a flag", R"({"components": [{"type": "LoadEverything", "flag": 1}]})", "/components/0/flag",
     "expected true or false"},
    {"unknown value name", R"({"components": [{"type": "LoadEverything", "mood": "Sleepy"}]})", "/components/0/mood",
     "unknown value name \"Sleepy\" (known: Calm, Wild)"},
    {"number naming no value", R"({"components": [{"type": "LoadEverything", "mood": 2}]})", "/components/0/mood",
     "names no value"},
    {"short vector", R"({"components": [{"type": "LoadEverything", "offset": [1]}]})", "/components/0/offset",
     "expected [x, y]"},
    {"bad position", R"({"position": [1, "2"]})", "/position/1", "expected a number"},
    {"bad colour text", R"({"components": [{"type": "LoadEverything", "tint": "#12345"}]})", "/components/0/tint",
     "expected a colour"},
    {"colour channel above 1", R"({"components": [{"type": "LoadEverything", "tint": [0, 2, 0]}]})",
     "/components/0/tint/1", "between 0 and 1"},
    {"bad list entry", R"({"components": [{"type": "LoadEverything", "counts": [1, "two"]}]})",
     "/components/0/counts/1", "expected a whole number"},
    {"dangling object reference", R"({"components": [{"type": "LoadEverything", "target": {"ref": "Arm/Hand"}}],
      "children": [{"name": "Arm"}]})",
     "/components/0/target", "\"Arm/Hand\" leads nowhere: no object named \"Hand\" under \"Arm\""},
    {"dangling reference in a list", R"({"components": [{"type": "LoadEverything", "points": [{"ref": "X"}]}]})",
     "/components/0/points/0", "leads nowhere"},
    {"reference to a missing component", R"({"components": [{"type": "LoadEverything", "marker": {"ref": "Arm"}}],
      "children": [{"name": "Arm"}]})",
     "/components/0/marker", "has no LoadMarker component"},
    {"reference to a component of another type",
     R"({"components": [{"type": "LoadEverything", "marker": {"ref": "", "component": "LoadEverything"}}]})",
     "/components/0/marker", "is not a LoadMarker"},
    {"ambiguous reference", R"({"components": [{"type": "LoadEverything", "target": {"ref": "A"}}],
      "children": [{"name": "A"}, {"name": "A"}]})",
     "/components/0/target", "ambiguous"},
    {"reference with a stray key", R"({"components": [{"type": "LoadEverything", "target": {"ref": "", "to": 1}}]})",
     "/components/0/target/to", "unknown key \"to\""},
    {"plain text for a reference", R"({"components": [{"type": "LoadEverything", "target": "Arm"}]})",
     "/components/0/target", "expected an object reference"},
    {"missing asset", R"({"components": [{"type": "LoadEverything", "sprite": {"asset": "Sprites/none"}}]})",
     "/components/0/sprite/asset", "there is no sprite \"Sprites/none\""},
    {"asset of another kind", R"({"components": [{"type": "LoadEverything", "clip": {"asset": "Sprites/egg"}}]})",
     "/components/0/clip/asset", "there is no sound clip"},
    {"asset path leaving the store", R"({"components": [{"type": "LoadEverything", "sprite": {"asset": "../egg"}}]})",
     "/components/0/sprite/asset", "\"..\""},
    {"name with a slash", R"({"name": "a/b"})", "/name", "may not contain '/'"},
    {"children nested 100000 deep", kDeepChildren.c_str(), "line 1, column 651", "nested more than 100 deep"},
    {"children nested 40 deep", kTooManyObjectLevels.c_str(), kThirtyThirdObject.c_str(),
     "objects are nested more than 32 deep"},
    {"raw field nested 100000 deep", kDeepRawField.c_str(), "line 1, column", "nested more than 100 deep"},
    {"number beyond a double", R"({"rotation": 1e400})", "at /:", "number overflow parsing '1e400'"},
    // Finite numbers the physics engine cannot take.
    {"huge gravity scale", R"({"components": [{"type": "Rigidbody", "gravityScale": 3e38}]})",
     "/components/0/gravityScale", "must be a number from -1000 to 1000, got 3e+38"},
    {"negative density", R"({"components": [{"type": "BoxCollider", "density": -1}]})", "/components/0/density",
     "must be a number from 0 to"},
    {"box beyond float range", R"({"components": [{"type": "CircleCollider", "offset": [0, 1e300]}]})",
     "/components/0/offset/1", "must be a number from -10000 to 10000"},
    {"huge position", R"({"children": [{"position": [1e30, 0]}]})", "/children/0/position/0",
     "must be a number from -1000000 to 1000000"},
    // Keys are taken in order of their names, and a repeated key's last value counts.
    {"two faults: the first key by name", R"({"zeta": 1, "alpha": 2})", "/alpha", "unknown key \"alpha\""},
    {"repeated key, the last value wrong", R"({"tag": "Pan", "tag": 5})", "/tag", "expected a tag"},
    {"fault after a byte-order mark", "\xEF\xBB\xBF{\"colour\": 1}", "/colour", "unknown key \"colour\""},
    {"whole number beyond 64 bits", R"({"components": [{"type": "LoadEverything", "small": 18446744073709551616}]})",
     "/components/0/small", "out of range"},
};

// Takes the folder and the store from TemplateLoadTest and adds one row of the table as the
// parameter, so each broken text runs as a test of its own in a fresh store.
class TemplateBrokenTest : public TemplateLoadTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(TemplateBrokenTest, IsReportedWithPathPlaceAndReasonAndCountsAsNotFound) {
    const BrokenCase& c = GetParam();
    write("Prefabs/Broken.json", c.text);
    engine::LogCapture log;
    EXPECT_EQ(store->findTemplate("Prefabs/Broken"), nullptr);
    // One fault gives one report, even where a text holds two, as the case with "zeta" and "alpha"
    // does.
    ASSERT_EQ(log.lines().size(), 1u);
    const auto& line = log.lines().front();
    EXPECT_EQ(line.level, engine::Log::Level::Error);
    // The path comes first and the file in brackets after it; the folder's name is random, so only
    // the end of the file name is checked.
    EXPECT_NE(line.text.find("Template Prefabs/Broken ("), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("Broken.json"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(c.where), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;

    // Nothing of the half-read tree stays behind, and the report is not repeated.
    EXPECT_TRUE(store->templateScene().roots().empty());
    // Objects and components are checked separately, since the fault may come up after some of
    // both have been made.
    EXPECT_TRUE(store->templateScene().components().empty());
    // The store remembers that this template failed: asking again gives null without adding a
    // second line to the log.
    EXPECT_EQ(store->findTemplate("Prefabs/Broken"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateBrokenTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // everything else is dropped: "string for a number" becomes
                             // "stringforanumber". The labels must still differ after that, as
                             // names have to be unique.
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

// Texts that build the same tree as their plain form: repeated keys (the last value
// counts, as nlohmann's reader keeps it), and what the fast reader refuses and
// nlohmann's reads (a byte-order mark, a whole number beyond 64 bits).
TEST_F(TemplateLoadTest, UnusualTextsBuildAsTheirPlainForm) {
    struct Case {
        const char* label;
        const char* text;
        const char* plain;
    };
    // The number 18446744073709551616 is 2^64, one more than the largest unsigned 64-bit value. A
    // float field such as "speed" can take it as a floating-point number, whereas the same digits
    // in "small" are a fault in the table above. In the repeated type, "level" belongs to
    // LoadMarker and not to LoadEverything, so the entry builds only if the last type is the one
    // used.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF{\"name\": \"M\", \"tag\": \"Pan\", \"position\": [1, 2]}",
         R"({"name": "M", "tag": "Pan", "position": [1, 2]})"},
        {"repeated keys",
         R"({"name": "First", "name": "Second", "components": [{"type": "LoadMarker", "level": 1, "level": 7}]})",
         R"({"name": "Second", "components": [{"type": "LoadMarker", "level": 7}]})"},
        {"repeated list", R"({"children": [{"name": "A"}], "children": [{"name": "B", "rotation": 5}]})",
         R"({"children": [{"name": "B", "rotation": 5}]})"},
        {"repeated type", R"({"components": [{"type": "LoadEverything", "type": "LoadMarker", "level": 2}]})",
         R"({"components": [{"type": "LoadMarker", "level": 2}]})"},
        {"whole number beyond 64 bits",
         R"({"components": [{"type": "LoadEverything", "speed": 18446744073709551616}]})",
         R"({"components": [{"type": "LoadEverything", "speed": 1.8446744073709552e19}]})"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The number gives every case its own pair of files, Case0 and Case0Plain and so on, so no
        // lookup can be answered with a template from an earlier case.
        const std::string name = "Prefabs/Case" + std::to_string(n++);
        write(name + ".json", c.text);
        write(name + "Plain.json", c.plain);
        engine::LogCapture log;
        engine::Template* got = store->findTemplate(name);
        engine::Template* want = store->findTemplate(name + "Plain");
        ASSERT_NE(got, nullptr) << (log.lines().empty() ? "" : log.lines().front().text);
        ASSERT_NE(want, nullptr);
        // Comparing the dumps covers the whole tree with every registered field, not just those a
        // case happens to mention.
        nlohmann::json plain = engine::ComponentRegistry::dump(want->root());
        // Without this, the repeated list would compare "Case2" with "Case2Plain" and fail on the
        // names alone.
        plain["name"] = got->root().name(); // the root is named after its file unless the text names it
        EXPECT_EQ(engine::ComponentRegistry::dump(got->root()), plain);
    }
}

// Takes a template through its full circle: file to tree, tree to dump, dump to a second file and
// back. The single checks pin how references, assets and enums are spelled, and the comparison at
// the end covers the rest.
TEST_F(TemplateLoadTest, DumpWritesTheTemplateFormatBack) {
    write("Prefabs/Machine.json", kEverything);
    engine::Template* t = store->findTemplate("Prefabs/Machine");
    ASSERT_NE(t, nullptr);
    const nlohmann::json dump = engine::ComponentRegistry::dump(t->root());

    const nlohmann::json& fields = dump["components"][0];
    EXPECT_EQ(fields["type"], "LoadEverything");
    EXPECT_EQ(fields["mood"], "Wild");
    // The file did not give this field; the dump writes it anyway, so it does not depend on the
    // defaults in the class.
    EXPECT_EQ(fields["count"], 7);
    // References are turned back from pointers into paths below the root, in the form the loader
    // reads.
    EXPECT_EQ(fields["target"], (nlohmann::json{{"ref", "Arm/Hand"}}));
    EXPECT_EQ(fields["self"], (nlohmann::json{{"ref", ""}}));
    // The component's type is written along with the path, so the reference stays exact if Arm has
    // several components.
    EXPECT_EQ(fields["marker"], (nlohmann::json{{"ref", "Arm"}, {"component", "LoadMarker"}}));
    EXPECT_EQ(fields["sprite"], (nlohmann::json{{"asset", "Sprites/egg"}}));
    // An empty reference is written as null, which the loader reads back as an empty entry in the
    // same place.
    EXPECT_EQ(fields["points"][1], nullptr);
    // Raw JSON goes out untouched, even where it has the shape of a reference.
    EXPECT_EQ(fields["states"][1]["frames"][1], (nlohmann::json{{"ref", "not resolved"}}));
    EXPECT_EQ(dump["children"][0]["components"][0]["enabled"], false);

    // Read back, the dump describes the same tree.
    write("Prefabs/Again.json", dump.dump(2));
    engine::Template* again = store->findTemplate("Prefabs/Again");
    ASSERT_NE(again, nullptr);
    // The file now says outright what the first one left to defaults. Equal dumps show that
    // nothing was lost or changed on the way.
    EXPECT_EQ(engine::ComponentRegistry::dump(again->root()), dump);

    // A single component names references from the top of its tree.
    EXPECT_EQ(engine::ComponentRegistry::dump(*t->root().find("Arm")->getComponent<LoadMarker>()),
              (nlohmann::json{{"type", "LoadMarker"}, {"enabled", false}, {"level", 4}}));
}

TEST_F(TemplateLoadTest, DumpNamesReferencesOutsideTheTreeByScenePath) {
    SceneObject* world = scene().createObject("World");
    SceneObject* far = scene().createObject("Far", world);
    SceneObject* holder = scene().createObject("Holder");
    auto* e = holder->addComponent<LoadEverything>();
    // Far is not below Holder, so no path from the dumped root can reach it.
    e->target = far->ref();
    const nlohmann::json dump = engine::ComponentRegistry::dump(*holder);
    // A key other than "ref" keeps this apart from a path inside the tree; the path starts at the
    // top of the scene, with a leading slash.
    EXPECT_EQ(dump["components"][0]["target"], (nlohmann::json{{"outside", "/World/Far"}}));
}

TEST(ComponentRegistryTest, KnowsTypesByNameAndClassAndRefusesATakenName) {
    const engine::ComponentType* byName = engine::ComponentRegistry::find("LoadMarker");
    ASSERT_NE(byName, nullptr);
    // Both ways of asking must give the same type object, so the pointers are compared.
    EXPECT_EQ(byName, engine::ComponentRegistry::find<LoadMarker>());
    ASSERT_NE(byName->field("level"), nullptr);
    EXPECT_EQ(byName->field("level")->kind, engine::FieldKind::Int);
    const engine::ComponentType* all = engine::ComponentRegistry::find<LoadEverything>();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->field("points")->kind, engine::FieldKind::List);
    // A list is described by two kinds: that it is a list, and what its entries are.
    EXPECT_EQ(all->field("points")->elementKind, engine::FieldKind::ObjectRef);
    EXPECT_EQ(all->field("marker")->kind, engine::FieldKind::ComponentRef);
    EXPECT_EQ(all->field("states")->kind, engine::FieldKind::Json);
    EXPECT_EQ(engine::ComponentRegistry::find("NoSuchType"), nullptr);

    // A name stands for one class and a class for one name. The first call reuses a taken name,
    // the second gives a registered class another one.
    EXPECT_THROW(engine::ComponentRegistry::define<LoadEverything>("LoadMarker"), std::logic_error);
    EXPECT_THROW(engine::ComponentRegistry::define<LoadMarker>("LoadMarkerAgain"), std::logic_error);
    // The refused registration must leave nothing behind under the new name.
    EXPECT_EQ(engine::ComponentRegistry::find("LoadMarkerAgain"), nullptr);

    // Names a template entry uses for itself cannot name fields.
    class Shadowing : public engine::Component {
    public:
        int value = 0;
    };
    // "type" and "enabled" are keys of the entry itself, a name beginning with $ would be passed
    // over as a note, and an empty name cannot be told apart in a report.
    for (const char* name : {"type", "enabled", "$note", ""}) {
        EXPECT_THROW(engine::ComponentRegistry::define<Shadowing>("Shadowing").field(name, &Shadowing::value),
                     std::logic_error)
            << name;
    }
}

// Counts the calls it receives, so a test can tell whether an operation really ran and on which
// component.
class Blinker : public engine::Component {
public:
    void Blink() { ++blinks; }
    void Report() const { ++reports; }
    int blinks = 0;
    // Mutable so that the const Report can count, which lets the test show that const methods can
    // be registered as operations too.
    mutable int reports = 0;
};
class FastBlinker : public Blinker {
public:
    // Adds 10 where Blink adds 1, so the total tells which of the two was called.
    void Rush() { blinks += 10; }
};
// Reserved for the check that one operation name cannot be registered twice on a type.
class TwiceBlinker : public Blinker {};
// Has no registration, so invoking an operation on it has nothing to look in.
class Unregistered : public engine::Component {};

// Only these two names can be called on a Blinker. Registration is what counts: a public method
// that is not listed here cannot be reached by name.
const bool blinkerRegistered = engine::ComponentRegistry::define<Blinker>("Blinker")
                                   .operation("Blink", &Blinker::Blink)
                                   .operation("Report", &Blinker::Report);
// Operations of the base class can be registered on the derived type.
const bool fastBlinkerRegistered = engine::ComponentRegistry::define<FastBlinker>("FastBlinker")
                                       .operation("Blink", &Blinker::Blink)
                                       .operation("Rush", &FastBlinker::Rush);

TEST_F(TemplateLoadTest, NamedOperationsAreCalledOnTheComponentsOwnType) {
    SceneObject* o = scene().createObject("Lamp");
    auto* plain = o->addComponent<Blinker>();
    auto* fast = o->addComponent<FastBlinker>();
    auto* other = o->addComponent<Unregistered>();

    struct Case {
        engine::Component* target;
        const char* operation;
        bool called;
        int blinks;  // of the target afterwards
        int reports; // of the target afterwards
    };
    // The rows share their components and run in order, so the counts add up: plain goes to 1
    // blink and 1 report and keeps them through the two refused calls, and fast goes from 10 to
    // 11. "Report" is refused on fast although its class inherits the method, because operations
    // are looked up on the component's own type alone.
    const Case cases[] = {
        {plain, "Blink", true, 1, 0},   {plain, "Report", true, 1, 1},
        {plain, "Rush", false, 1, 1},  // FastBlinker's, not Blinker's
        {plain, "blink", false, 1, 1}, // names are exact
        {fast, "Rush", true, 10, 0},    {fast, "Blink", true, 11, 0},
        {fast, "Report", false, 11, 0}, // not registered on FastBlinker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(engine::ComponentRegistry::invoke(*c.target, c.operation), c.called);
        // Valid because both targets in the table are Blinkers. The unregistered component is not
        // one, so it is checked on its own after the loop.
        auto* b = static_cast<Blinker*>(c.target);
        EXPECT_EQ(b->blinks, c.blinks);
        EXPECT_EQ(b->reports, c.reports);
    }
    EXPECT_FALSE(engine::ComponentRegistry::invoke(*other, "Blink"));
    // The second "Blink" has to throw, even though it names the same method as the first.
    EXPECT_THROW(engine::ComponentRegistry::define<TwiceBlinker>("TwiceBlinker")
                     .operation("Blink", &Blinker::Blink)
                     .operation("Blink", &Blinker::Blink),
                 std::logic_error);
}

// The same value, number kinds included, as nlohmann's reader gives: templates are
// read by a faster reader, and whatever it refuses goes to nlohmann's.
// One difference is known and harmless: "-0" reads as an unsigned zero, where
// nlohmann keeps a signed one; every reader of whole numbers takes both alike.
void expectSameKinds(const nlohmann::json& got, const nlohmann::json& want, const std::string& where) {
    // is_number_integer is true for unsigned numbers as well, so they are ruled out here. What
    // remains is the signed zero that "-0" gives; any other value goes on to the strict
    // comparison.
    if (want.is_number_integer() && !want.is_number_unsigned() && want.get<std::int64_t>() == 0) {
        EXPECT_TRUE(got.is_number_integer() && got.get<std::int64_t>() == 0) << where << ": " << got.dump();
        return;
    }
    // The type keeps signed, unsigned and floating-point numbers apart, so 1 and 1.0 differ here
    // although == would call them equal. A failed ASSERT leaves only this call; the levels above
    // go on with their remaining entries.
    ASSERT_EQ(got.type(), want.type()) << where << ": " << got.dump() << " vs " << want.dump();
    if (got.is_object()) {
        ASSERT_EQ(got.size(), want.size()) << where;
        for (auto it = want.begin(); it != want.end(); ++it) {
            // With equal sizes, finding each wanted key is enough to show that there are no
            // others.
            ASSERT_TRUE(got.contains(it.key())) << where << "/" << it.key();
            // The path grows with each level, so a failure names the exact value in the document.
            expectSameKinds(got.at(it.key()), it.value(), where + "/" + it.key());
        }
    } else if (got.is_array()) {
        ASSERT_EQ(got.size(), want.size()) << where;
        for (std::size_t i = 0; i < got.size(); ++i) expectSameKinds(got[i], want[i], where + "/" + std::to_string(i));
    } else {
        // Text is compared and not values, because -0.0 == 0.0 holds while the two are written
        // differently.
        EXPECT_EQ(got.dump(), want.dump()) << where;
    }
}

TEST(TemplateParseTest, ReadsEveryValueAsNlohmannDoes) {
    // The first document holds the ends of the whole-number ranges: 18446744073709551615 is the
    // largest unsigned 64-bit value and -9223372036854775808 the smallest signed one. The second
    // goes one beyond each, where both readers must change to a floating-point number. The others
    // cover the smallest and largest doubles, escapes with a surrogate pair, repeated keys at two
    // levels, a byte-order mark, and documents that are not objects.
    const char* documents[] = {
        R"({"a": 0, "b": 5, "c": -5, "d": 18446744073709551615, "e": 9223372036854775807, "f": -9223372036854775808})",
        R"({"big": 18446744073709551616, "below": -9223372036854775809, "tiny": 5e-324, "exp": 1E5, "neg0": -0.0})",
        R"([0.1, 1.0000000000000002, 3.4028234663852886e38, 1.7976931348623157e308, -0, 12.5e-1])",
        R"({"text": "a\"b\\c\/d\b\f\n\r\t", "unicode": "\u00e9\u4e2d\ud83d\ude00", "raw": "é中😀", "empty": ""})",
        R"({"same": 1, "same": 2, "nested": {"same": [true], "same": [false, null]}})",
        "\xEF\xBB\xBF{\"after a byte-order mark\": true}",
        " \t\r\n[ ] ",
        "{}",
        "\"only text\"",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        expectSameKinds(engine::TemplateLoader::parse(text), nlohmann::json::parse(text), "");
    }
}

TEST(TemplateParseTest, EveryShippedTemplateReadsAsNlohmannReadsIt) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SUNNYSIDE_BUILD_ASSETS)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra brackets around the first iterator are needed: without them the line would
        // declare a function instead of a string.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        expectSameKinds(engine::TemplateLoader::parse(text), nlohmann::json::parse(text), "");
        ++files;
    }
    // Without a lower bound, the test would pass on an empty folder.
    EXPECT_GT(files, 200); // the stages at least
}

// The start-up reads a stage file only when its stage is first copied, so a broken
// one would show only when that stage is played: every shipped template is built
// here, through the store as the game reads them.
TEST(TemplateParseTest, EveryShippedTemplateBuildsWithoutAFault) {
    // The block below ends the store's life before the engine is shut down, in the order the store
    // needs.
    engine::Engine e;
    e.setHeadless(true);
    int built = 0;
    {
        engine::ResourceStore store(e, SUNNYSIDE_BUILD_ASSETS);
        // Templates may name other templates, and those are looked up in the current store.
        engine::ResourceStore::setCurrent(&store);
        engine::LogCapture log;
        for (const auto& entry : fs::recursive_directory_iterator(SUNNYSIDE_BUILD_ASSETS)) {
            if (entry.path().extension() != ".json") continue;
            // The store wants the path below its root, with forward slashes and no extension, just
            // as the game's own code and the files write it.
            const fs::path relative = fs::relative(entry.path(), SUNNYSIDE_BUILD_ASSETS).replace_extension();
            SCOPED_TRACE(relative.string());
            engine::Template* t = store.findTemplate(relative.generic_string());
            EXPECT_NE(t, nullptr) << (log.lines().empty() ? "" : log.lines().back().text);
            // Adds 1 for each template that was built, as the comparison counts as 0 or 1.
            built += t != nullptr;
        }
        // Any line logged while building counts as a failure, also one from a template that was
        // built in spite of it.
        for (const auto& line : log.lines()) ADD_FAILURE() << line.text;
        // Must come before the end of the block, where the store is destroyed and the pointer
        // would be left dangling.
        engine::ResourceStore::setCurrent(nullptr);
    }
    e.shutdown();
    EXPECT_GT(built, 205); // the stages at least
}

TEST(TemplatePlaceTest, NamesKeysAndEntriesAsJsonPointers) {
    using engine::field_detail::at;
    struct Case {
        const char* where;
        const char* key;
        const char* place;
    };
    // In a JSON pointer "~" is written as "~0" and "/" as "~1", so that a slash inside a key does
    // not look like a step. The tilde has to be dealt with first: "~1/" gives "~01~1", whereas the
    // other order would escape the new tilde again and give "~01~01". An empty key still adds its
    // slash.
    for (const Case& c : {Case{"", "speed", "/speed"}, Case{"/components/0", "a/b", "/components/0/a~1b"},
                          Case{"/x", "~", "/x/~0"}, Case{"/x", "~1/", "/x/~01~1"}, Case{"/x", "", "/x/"}})
        EXPECT_EQ(at(c.where, std::string_view(c.key)), c.place) << c.key;
    EXPECT_EQ(at("", std::size_t{0}), "/0");
    // The largest 64-bit index must come out with all its 20 digits and not be cut short or turned
    // negative.
    EXPECT_EQ(at("/children", std::size_t{18446744073709551615u}), "/children/18446744073709551615");
}

TEST(TemplateParseTest, ListsNestedToTheLimitAreReadAndOneDeeperIsRefused) {
    const int limit = engine::TemplateLoader::kMaxNesting;
    // The limit itself is still allowed, so a comparison that is off by one fails either here or
    // in the attempt below.
    const nlohmann::json deepest = engine::TemplateLoader::parse(repeated("[", limit) + repeated("]", limit));
    EXPECT_EQ(deepest, nlohmann::json::parse(repeated("[", limit) + repeated("]", limit)));
    try {
        engine::TemplateLoader::parse(repeated("[", limit + 1) + repeated("]", limit + 1));
        // Reached only when parse did not throw, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "read a list nested " << limit + 1 << " deep";
    } catch (const engine::TemplateError& e) {
        // The text is nothing but brackets, so the first one too deep stands at column limit + 1,
        // which is 101 for a limit of 100.
        EXPECT_EQ(e.where(), "line 1, column " + std::to_string(limit + 1));
        // The number is spelled out here and in kBroken, so changing kMaxNesting means changing
        // these texts as well.
        EXPECT_NE(e.reason().find("nested more than 100 deep"), std::string::npos) << e.reason();
    }
}

} // namespace

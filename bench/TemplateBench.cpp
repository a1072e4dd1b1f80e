// Templates: copying a stage-sized tree into the scene, and reading the 205
// stage files of the game from disk.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Stands in for the game's stage pieces that point at each other (a flipper at
// its hinge, a zone at its target).
class BenchLink : public engine::Component {
public:
    // Filled from a {"ref": path} object in the stage document, unlike the plain numbers below.
    engine::Ref<engine::SceneObject> target;
    std::vector<engine::Ref<engine::SceneObject>> path;
    float speed = 0;
    int strength = 0;
};
// The bool exists for its initialiser, which registers the type as the program starts, before a
// benchmark reads a stage. The type name and the four field names must match the strings
// stageDocument writes.
const bool linkRegistered = engine::ComponentRegistry::define<BenchLink>("BenchLink")
                                .field("target", &BenchLink::target)
                                .field("path", &BenchLink::path)
                                .field("speed", &BenchLink::speed)
                                .field("strength", &BenchLink::strength);

// A stage: a root with `groups` groups of `perGroup` pieces each (1 + groups ×
// (1 + perGroup) objects). Every piece has a shape; every third one links to a
// piece of the next group. With `polygonPoints` each shape carries that many
// outline points, which is what makes a stage file large.
json stageDocument(int index, int groups, int perGroup, int polygonPoints) {
    // Nothing here is random: the same arguments give the same document, so runs stay comparable.
    json children = json::array();
    for (int g = 0; g < groups; ++g) {
        json pieces = json::array();
        for (int p = 0; p < perGroup; ++p) {
            json shape = {{"type", "ShapeRenderer"}, {"color", "#4080C0"}, {"orderInLayer", p}};
            if (polygonPoints > 0) {
                shape["shape"] = "Polygon";
                json points = json::array();
                // The remainders scatter the points without a random generator: x stays within 0
                // to 1.00 and y within 0 to 0.96. For k = 3, 111 % 101 = 10 and 159 % 97 = 62 give
                // the point (0.10, 0.62).
                for (int k = 0; k < polygonPoints; ++k) points.push_back({0.01 * (k * 37 % 101), 0.01 * (k * 53 % 97)});
                shape["points"] = std::move(points);
            } else {
                shape["size"] = {1.0 + 0.1 * p, 0.25};
            }
            // json::array makes the list explicit, so a piece without a link still gets an array
            // holding its one component.
            json components = json::array({shape});
            if (p % 3 == 0) {
                // The path starts below the root and leaves out the root's own name. The remainder
                // wraps the last group round to the first: with 6 groups, piece 3 of group 5 links
                // to "Group0/Piece3", so every link names a piece that exists, as all groups have
                // the same number of pieces.
                const std::string next = "Group" + std::to_string((g + 1) % groups) + "/Piece" + std::to_string(p);
                // The double braces around "ref" matter: {{"ref", next}} is an object with one
                // key, while {"ref", next} would become an array of two strings.
                components.push_back({{"type", "BenchLink"},
                                      {"target", {{"ref", next}}},
                                      {"path", json::array({json{{"ref", ""}}, json{{"ref", next}}})},
                                      {"speed", 2.5 + index},
                                      {"strength", 300}});
            }
            // Pairs of numbers, as in "position" and "scale", become arrays, because a brace list
            // turns into an object only when each element is a pair starting with a string.
            pieces.push_back({{"name", "Piece" + std::to_string(p)},
                              {"tag", p == 0 ? "Respawn" : "Untagged"},
                              {"position", {0.3 * p - 2.0, 0.7 * g - 4.0}},
                              {"rotation", 15.0 * p},
                              {"scale", {1.0, 0.5}},
                              {"components", std::move(components)}});
        }
        children.push_back(
            {{"name", "Group" + std::to_string(g)}, {"position", {0, 0.5 * g}}, {"children", std::move(pieces)}});
    }
    return {{"name", "Stage" + std::to_string(index)}, {"children", std::move(children)}};
}

// Owns a fresh temporary folder of template files and deletes it with everything in it when
// destroyed. It can't be copied, since two owners would delete the same folder.
class TempStore {
public:
    TempStore() {
        char pattern[] = "/tmp/sunnyside-bench-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and is read only after the call succeeds.
        if (mkdtemp(pattern)) root_ = pattern;
    }
    ~TempStore() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    // Writes the document as path + ".json", creating the folders in between, and returns the size
    // of the text in bytes. The path without its extension is the name the benchmarks later give
    // to the store.
    std::size_t write(const std::string& path, const json& document) const {
        const fs::path file = root_ / (path + ".json");
        fs::create_directories(file.parent_path());
        const std::string text = document.dump(1);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read as soon as write returns.
        std::ofstream(file, std::ios::binary) << text;
        return text.size();
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

void CopyTemplateOf150Objects(benchmark::State& state) {
    TempStore files;
    files.write("Prefabs/Stage/Stage1", stageDocument(1, 9, 15, 0)); // 1 + 9 × 16 = 145 objects
    engine::Engine e;
    // Declared after the folder and the engine, so it is destroyed before both.
    engine::ResourceStore store(e, files.root());
    engine::Template* stage = store.findTemplate("Prefabs/Stage/Stage1");
    if (!stage) {
        state.SkipWithError("the stage template did not load");
        return;
    }
    // Top up to 150 objects exactly with a few plain ones.
    while (true) {
        std::vector<engine::SceneObject*> all;
        // Counts the tree afresh on each pass, root included, with an explicit stack instead of
        // recursion.
        std::vector<const engine::SceneObject*> stack{&stage->root()};
        std::size_t count = 0;
        while (!stack.empty()) {
            const engine::SceneObject* o = stack.back();
            stack.pop_back();
            ++count;
            for (const auto& c : o->children()) stack.push_back(c.get());
        }
        if (count >= 150) {
            state.counters["objects"] = static_cast<double>(count);
            break;
        }
        // The extra object goes under the template's root, so it is copied along with the rest.
        // Starting from 145, five passes add Extra145 to Extra149 and the sixth counts 150 and
        // stops.
        store.templateScene().createObject("Extra" + std::to_string(count), &stage->root());
    }
    for (auto _ : state) {
        engine::SceneObject* copy = stage->instantiate();
        benchmark::DoNotOptimize(copy);
        // Only instantiate is timed. The copy is removed with the clock stopped, so copies don't
        // pile up in the scene from one iteration to the next.
        state.PauseTiming();
        e.scene().destroy(copy);
        e.scene().flushDestroyed();
        state.ResumeTiming();
    }
    state.SetLabel("a stage template of 150 objects copied into the scene");
}
BENCHMARK(CopyTemplateOf150Objects)->Unit(benchmark::kMicrosecond);

// The 205 stage files, about 20 KB each, written once for the benchmarks below.
struct StageFiles {
    TempStore files;
    std::size_t totalBytes = 0;
    StageFiles() {
        for (int i = 1; i <= 205; ++i) {
            // 6 groups of 7 pieces make 1 + 6 × 8 = 49 objects, 18 of them with a link (pieces 0,
            // 3 and 6 of each group). The index changes the root's name and the link speed, so no
            // two files are the same.
            totalBytes += files.write("Prefabs/Stage/Stage" + std::to_string(i), stageDocument(i, 6, 7, 0));
        }
    }
};
const StageFiles& stageFiles() {
    // Built on the first call, so the files are written only if a benchmark needs them, and
    // removed when the program exits. Callers ask for it before their timed loop, which keeps the
    // writing out of the results.
    static const StageFiles made;
    return made;
}

void ReadAndParse205StageFiles(benchmark::State& state) {
    const StageFiles& stages = stageFiles();
    for (auto _ : state) {
        std::size_t nodes = 0;
        for (int i = 1; i <= 205; ++i) {
            std::ifstream in(stages.files.root() / ("Prefabs/Stage/Stage" + std::to_string(i) + ".json"),
                             std::ios::binary);
            // The extra parentheses round the first iterator keep this from being parsed as a
            // function declaration.
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const json document = json::parse(text);
            // Adds the 6 groups of each file, 1230 in all, so that the parsed document is really
            // used.
            nodes += document["children"].size();
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["KB per file"] = static_cast<double>(stages.totalBytes) / 205.0 / 1024.0;
    state.SetLabel("file reading and JSON parsing only");
}
BENCHMARK(ReadAndParse205StageFiles)->Unit(benchmark::kMillisecond);

void LoadAndBuild205StageTemplates(benchmark::State& state) {
    const StageFiles& stages = stageFiles();
    engine::Engine e;
    for (auto _ : state) {
        // A new store for each iteration, so none starts out with templates loaded by an earlier
        // one. Its construction is part of the measured time.
        auto store = std::make_unique<engine::ResourceStore>(e, stages.files.root());
        int loaded = 0;
        for (int i = 1; i <= 205; ++i)
            loaded += store->findTemplate("Prefabs/Stage/Stage" + std::to_string(i)) != nullptr;
        if (loaded != 205) state.SkipWithError("a stage template did not load");
        state.PauseTiming(); // the store's teardown is not part of loading
        store.reset();
        state.ResumeTiming();
    }
    state.counters["KB per file"] = static_cast<double>(stages.totalBytes) / 205.0 / 1024.0;
    state.SetLabel("lookup, reading, parsing and building the dormant trees");
}
BENCHMARK(LoadAndBuild205StageTemplates)->Unit(benchmark::kMillisecond);

// What the stage manager's start-up does with the 205 stages: find each file and
// keep the template, read none of them (each is read when its stage is first copied).
void LookUp205StageTemplates(benchmark::State& state) {
    const StageFiles& stages = stageFiles();
    engine::Engine e;
    for (auto _ : state) {
        // Also new each time, so that every lookup is a first one for its store.
        auto store = std::make_unique<engine::ResourceStore>(e, stages.files.root());
        int found = 0;
        for (int i = 1; i <= 205; ++i)
            found += store->lookUpTemplate("Prefabs/Stage/Stage" + std::to_string(i)) != nullptr;
        if (found != 205) state.SkipWithError("a stage template was not found");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetLabel("finding the 205 stage files, none read");
}
BENCHMARK(LookUp205StageTemplates)->Unit(benchmark::kMillisecond);

// One stage template read from its text into a tree (what the first copy of a stage
// costs on top of the copy), straight from simdjson's document.
void ReadOneStageTemplate(benchmark::State& state) {
    const StageFiles& stages = stageFiles();
    std::ifstream in(stages.files.root() / "Prefabs/Stage/Stage1.json", std::ios::binary);
    // Read once before the loop, so the disk plays no part in the measured time.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Engine e;
    engine::ResourceStore store(e, stages.files.root());
    for (auto _ : state) {
        // The loader is made anew for each read and builds into the store's template scene, not
        // the engine's own scene.
        engine::TemplateLoader loader(store.templateScene(), &store);
        engine::SceneObject& root = loader.read(text, "Stage1");
        benchmark::DoNotOptimize(&root);
        state.PauseTiming();
        // Takes the tree out again, untimed, so the template scene doesn't grow with the number of
        // iterations.
        store.templateScene().destroy(&root);
        store.templateScene().flushDestroyed();
        state.ResumeTiming();
    }
    // The size of this one file, not the average over all 205 that the benchmarks above report.
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
    state.SetLabel("reading and building one stage file");
}
BENCHMARK(ReadOneStageTemplate)->Unit(benchmark::kMicrosecond);

} // namespace

// Writes the stage templates of the resource store.
//
//   make_stages [--only N] LAYOUTS.json [MORE.json ...] OUT_DIR
//
// The first layouts file holds the worlds (each world's first stage, backdrop,
// piece colours and hint colour) and the hand-drawn stages; later files (the
// generated stages) go on from there. --only N writes just stage N's template,
// for the stage generator and for a designer who changes one stage.
//
// A layout holds a stage as short piece lists (planks, walls,
// green sticky walls, blocks, spikes, water, swinging and kicking flippers,
// grassy ledges, decorations, and for the magnet worlds magnets, coils and gates).
// Each becomes a full object template OUT_DIR/Prefabs/Stage/Stage<N>.json with
// its StageData, its start, stop and pan points, a hint text and the pieces'
// sprites, colliders, bodies and joints. A stage with no swinging flipper gets a
// hidden one without a hinge, which only hears the held press that drops the
// egg. Should the layouts hold fewer than 205 stages, the ones after the
// last repeat the first "repeat" ones in order, so the game always finds every
// stage.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StageWriter.h"

int main(int argc, char** argv) {
    int only = 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--only") {
        only = std::atoi(args[1].c_str());
        if (only < 1 || only > stages::kStageCount) {
            std::cerr << "make_stages: --only wants a stage number from 1 to " << stages::kStageCount << "\n";
            return 2;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) {
        std::cerr << "usage: make_stages [--only N] LAYOUTS.json [MORE.json ...] OUT_DIR\n";
        return 2;
    }
    std::vector<nlohmann::ordered_json> files;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        std::ifstream in(args[i]);
        if (!in) {
            std::cerr << "make_stages: cannot read " << args[i] << "\n";
            return 1;
        }
        try {
            files.push_back(nlohmann::ordered_json::parse(in));
        } catch (const std::exception& e) {
            std::cerr << "make_stages: " << args[i] << ": " << e.what() << "\n";
            return 1;
        }
    }
    try {
        const int written = stages::writeAll(files, std::filesystem::path(args.back()), only);
        std::printf("make_stages: wrote %d stage template%s\n", written, written == 1 ? "" : "s");
    } catch (const std::exception& e) {
        std::cerr << "make_stages: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

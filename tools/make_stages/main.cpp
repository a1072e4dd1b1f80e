// Writes the stage templates of the resource store.
//
//   make_stages LAYOUTS.json OUT_DIR
//
// LAYOUTS.json holds the hand-drawn stages as short piece lists (planks, walls,
// green sticky walls, blocks, spikes, water, swinging and kicking flippers,
// grassy ledges, and for the magnet worlds magnets, coils and gates).
// Each becomes a full object template OUT_DIR/Prefabs/Stage/Stage<N>.json with
// its StageData, its start, stop and pan points, a hint text and the pieces'
// sprites, colliders, bodies and joints. A stage with no swinging flipper gets a
// hidden one without a hinge, which only hears the held press that drops the
// egg. The stages after the last hand-drawn one repeat the first "repeat"
// hand-drawn ones in order until all 205 exist, so the game always finds every
// stage.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "StageWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_stages LAYOUTS.json OUT_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "make_stages: cannot read " << argv[1] << "\n";
        return 1;
    }
    nlohmann::ordered_json layouts;
    try {
        layouts = nlohmann::ordered_json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << "make_stages: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    try {
        const int written = stages::writeAll(layouts, std::filesystem::path(argv[2]));
        std::printf("make_stages: wrote %d stage templates\n", written);
    } catch (const std::exception& e) {
        std::cerr << "make_stages: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

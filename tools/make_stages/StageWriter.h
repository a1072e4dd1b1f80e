#pragma once

#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

namespace stages {

// Number of stages the game expects.
constexpr int kStageCount = 205;

// Turns one layout into its object template, dressed in the look of the world
// that stage `number` belongs to (`worlds` as in the layouts' "worlds" list; a
// stage before the first world, or a null list, keeps the pieces' own pictures).
nlohmann::ordered_json stageTemplate(const nlohmann::ordered_json& layout, int number,
                                     const nlohmann::ordered_json& worlds);

// All stage layouts of the layouts files in stage order: the first file's
// "stages" are stages 1, 2, ...; each later file's go on from there. A layout
// that says its "number" must stand at that place. Throws on a list that is not
// one, an out-of-place number or more than kStageCount stages.
nlohmann::ordered_json stageList(const std::vector<nlohmann::ordered_json>& files);

// Writes Prefabs/Stage/Stage1..Stage205 under `root` (only Stage<only> when
// `only` is not 0). The first file carries the "worlds"; the stages past the
// last layout cycle through the first "repeat" layouts (all of them when
// "repeat" is missing). Returns how many files were written. Throws, naming the
// stage, on a layout it cannot read.
int writeAll(const std::vector<nlohmann::ordered_json>& files, const std::filesystem::path& root, int only = 0);

} // namespace stages

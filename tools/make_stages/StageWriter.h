#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace stages {

// Number of stages the game expects.
constexpr int kStageCount = 205;

// Turns one hand-drawn layout into its object template.
nlohmann::ordered_json stageTemplate(const nlohmann::ordered_json& layout, int number);

// Writes Prefabs/Stage/Stage1..Stage205 under `root` from the layouts' "stages"
// list; the stages past the list cycle through its first "repeat" layouts (all
// of them when "repeat" is missing). Returns how many files were written.
// Throws on a layout it cannot read.
int writeAll(const nlohmann::ordered_json& layouts, const std::filesystem::path& root);

} // namespace stages

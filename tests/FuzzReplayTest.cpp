// Inputs kept from fuzzing (crashes found, and the attack run's faults in small form)
// replayed through the fuzz targets' own entry points in the ordinary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace {

namespace fs = std::filesystem;
using sunnyside_fuzz::FuzzEntries;

struct Target {
    const char* name; // the folder under tests/data/fuzz, and the fuzz target's name
    int (*entry)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"template_loader", &FuzzEntries::templateLoader},
    {"input_script", &FuzzEntries::inputScript},
    {"stored_value", &FuzzEntries::storedValue},
    {"cross_promotion_body", &FuzzEntries::crossPromotionBody},
};

class FuzzReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplayTest, EveryKeptInputPassesItsTarget) {
    FuzzEntries::setAssets(SUNNYSIDE_BUILD_ASSETS);
    const fs::path folder = fs::path(SUNNYSIDE_TEST_DATA) / "fuzz" / GetParam().name;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder)) inputs.push_back(entry.path());
    ASSERT_FALSE(inputs.empty()) << folder;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A broken promise aborts the test process; an escaping exception fails here.
        EXPECT_NO_THROW(GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The game's own process ends without freeing what is left in memory, once everything
// has stopped: what a run stored must be on disk whole when it ends, however it ends.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProcessRunner.h"
#include "platform/storage/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// Whether the store holds `text` (a setting's value as the trace writes it) under `key`.
bool holds(const engine::SettingsStore& store, const std::string& key, const std::string& text) {
    if (store.getString(key, "\x01") == text) return true;
    if (std::to_string(store.getInt(key, INT_MIN)) == text) return true;
    const float stored = store.getFloat(key, NAN);
    return !std::isnan(stored) && std::abs(stored - std::stof(text)) <= 1e-6f * std::max(1.0f, std::abs(stored));
}

TEST(ProcessEndTest, EverySettingARunWroteIsInTheDatabaseFileAloneWhenTheProcessEnds) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message; // part of what stderr says
    };
    const std::string stage1 = std::string(SUNNYSIDE_TEST_DATA) + "/stages/Stage1.input";
    TempFolder tmp;
    const Case cases[] = {
        {"a stage played to its win", {"--stage", "1", "--input", stage1, "--seconds", "5"}, 0, ""},
        {"a run that fails at its end",
         {"--seconds", "2", "--screenshot", tmp.file("never.png"), "--at", "30"},
         1,
         "before the frame at 30 s was drawn"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = tmp.file("data-" + std::to_string(n));
        const std::string trace = tmp.file("trace-" + std::to_string(n++) + ".jsonl");
        std::vector<std::string> args{SUNNYSIDE_BINARY, "--headless", "--data-dir", data, "--trace", trace};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runProcess(args);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;

        // The database was closed: its log is written back into the file and emptied.
        const fs::path log = fs::path(data) / "settings.db-wal";
        if (fs::exists(log)) {
            EXPECT_EQ(fs::file_size(log), 0u);
        }
        std::map<std::string, std::string> written;
        for (const nlohmann::json& line : readTrace(trace)) {
            if (line["kind"] == "setting") written[line["key"].get<std::string>()] = line["value"].get<std::string>();
        }
        ASSERT_FALSE(written.empty());
        const fs::path alone = tmp.file("alone-" + std::to_string(n));
        fs::create_directories(alone);
        fs::copy_file(fs::path(data) / "settings.db", alone / "settings.db");
        auto store = engine::SettingsStore::open(alone / "settings.db");
        for (const auto& [key, value] : written) EXPECT_TRUE(holds(*store, key, value)) << key << " = " << value;
    }
}

} // namespace

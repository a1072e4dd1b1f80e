#include "platform/storage/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A settings database in a folder of its own, removed afterwards.
class TempSettings {
public:
    TempSettings() {
        std::string pattern = (fs::temp_directory_path() / "sunnyside-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
        }
    }
    ~TempSettings() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    fs::path file() const { return folder_ / "settings.db"; }

private:
    fs::path folder_;
};

// One write-through setInt: a committed transaction on the file.
void BM_SettingsSetIntCommit(benchmark::State& state) {
    TempSettings temp;
    auto store = engine::SettingsStore::open(temp.file());
    int value = 0;
    for (auto _ : state) {
        store->setInt("Stage", ++value);
    }
    benchmark::DoNotOptimize(store->getInt("Stage"));
}
BENCHMARK(BM_SettingsSetIntCommit);

// Opening a healthy settings file with a game's worth of keys, checks included.
void BM_SettingsOpenHealthy(benchmark::State& state) {
    TempSettings temp;
    {
        auto store = engine::SettingsStore::open(temp.file());
        for (int i = 0; i < 500; ++i) {
            store->setInt("ls" + std::to_string(i + 1), i);
        }
    }
    for (auto _ : state) {
        auto store = engine::SettingsStore::open(temp.file());
        benchmark::DoNotOptimize(store->getInt("ls1"));
    }
}
BENCHMARK(BM_SettingsOpenHealthy)->Unit(benchmark::kMicrosecond);

} // namespace

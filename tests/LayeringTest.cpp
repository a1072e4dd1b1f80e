// The game stands on the engine's own headers only: no game source reaches the
// backends beneath the engine (SDL, Box2D, SQLite, curl, FFmpeg) directly.
// SDL's include folder is not on the game's path, so such an include fails to
// build; the others sit on the system path, so this test is what keeps them out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> backendIncludes(const fs::path& root) {
    static const std::regex include(
        R"(^\s*#\s*include\s*[<"](SDL[^>"]*|box2d/[^>"]*|sqlite3\.h|curl/[^>"]*|libav[a-z]*/[^>"]*|libsw[a-z]*/[^>"]*)[>"])");
    std::vector<std::string> hits;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        if (p.extension() != ".h" && p.extension() != ".cpp") continue;
        const fs::path rel = fs::relative(p, root);
        if (*rel.begin() == "platform") continue;
        std::ifstream in(p);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (std::regex_search(line, m, include))
                hits.push_back("src/" + rel.string() + ":" + std::to_string(n) + ": " + m[1].str());
        }
    }
    return hits;
}

} // namespace

TEST(Layering, GameSourcesIncludeNoBackendHeaders) {
    const auto hits = backendIncludes(fs::path(SUNNYSIDE_SOURCE_DIR) / "src");
    std::string list;
    for (const auto& h : hits) list += "\n  " + h;
    EXPECT_TRUE(hits.empty()) << "game sources that include a header from beneath the engine:" << list;
}

TEST(Layering, ScanFindsABackendInclude) {
    const fs::path root = fs::temp_directory_path() / ("sunnyside-layering-" + std::to_string(::getpid()));
    fs::create_directories(root / "flow");
    fs::create_directories(root / "platform");
    std::ofstream(root / "flow" / "Bad.cpp") << "#include \"flow/Ok.h\"\n#include <box2d/box2d.h>\n";
    std::ofstream(root / "platform" / "Fine.cpp") << "#include <SDL.h>\n";
    const auto hits = backendIncludes(root);
    fs::remove_all(root);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], "src/flow/Bad.cpp:2: box2d/box2d.h");
}

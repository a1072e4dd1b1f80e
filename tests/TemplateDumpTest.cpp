// `sunnyside --dump-template PATH`: the game prints a template as it loads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "ProcessRunner.h"

namespace {

using testsupport::runProcess;

// Gives each test its own small asset folder and runs the real binary on it, so the option, the
// exit code and both output streams are tested together.
class TemplateDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.file("Prefabs"));
        std::filesystem::create_directories(folder.file("Sprites"));
        // The template below names this sprite, and an asset reference to a missing file would
        // make the template broken.
        testsupport::writeFile(folder.file("Sprites/frame.svg"),
                               R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"/>)");
        // Written in the short forms on purpose: no name, two numbers for the position and one for
        // the scale. The dump has to spell them all out.
        testsupport::writeFile(folder.file("Prefabs/Frame.json"), R"({
          "tag": "Ground", "position": [0, -2], "scale": 2,
          "components": [{"type": "SpriteRenderer", "sprite": {"asset": "Sprites/frame"}, "orderInLayer": 3}],
          "children": [{"name": "Edge", "active": false}]
        })");
        // The misspelt field name is the fault the last case below expects to be reported.
        testsupport::writeFile(folder.file("Prefabs/Broken.json"),
                               R"({"components": [{"type": "SpriteRenderer", "orderInLayr": 3}]})");
    }
    testsupport::ProcessResult dump(const std::string& path) {
        return runProcess({SUNNYSIDE_BINARY, "--assets", folder.path(), "--dump-template", path});
    }
    testsupport::TempFolder folder;
};

TEST_F(TemplateDumpTest, PrintsTheLoadedTreeWithEveryField) {
    const auto result = dump("Prefabs/Frame");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Parsing the whole output also shows that nothing but the JSON goes to standard output.
    const nlohmann::json tree = nlohmann::json::parse(result.out);
    EXPECT_EQ(tree["name"], "Frame");
    EXPECT_EQ(tree["tag"], "Ground");
    // The missing z is filled in with 0, while the single scale number counts for all three axes.
    EXPECT_EQ(tree["position"], nlohmann::json::parse("[0, -2, 0]"));
    EXPECT_EQ(tree["scale"], nlohmann::json::parse("[2, 2, 2]"));
    const nlohmann::json& sprite = tree["components"][0];
    EXPECT_EQ(sprite["type"], "SpriteRenderer");
    EXPECT_EQ(sprite["sprite"], (nlohmann::json{{"asset", "Sprites/frame"}}));
    EXPECT_EQ(sprite["orderInLayer"], 3);
    EXPECT_EQ(sprite["flipX"], false) << "fields the file leaves out are printed with their defaults";
    EXPECT_EQ(tree["children"][0]["name"], "Edge");
    EXPECT_EQ(tree["children"][0]["active"], false);
    // Printed in the order a file is written in: the object's own keys, then the
    // component's type before its fields.
    EXPECT_LT(result.out.find("\"name\""), result.out.find("\"tag\""));
    // Searched in the raw text, because the parsed tree keeps its keys sorted by name and would
    // hide the order.
    EXPECT_LT(result.out.find("\"tag\""), result.out.find("\"components\""));
    EXPECT_LT(result.out.find("\"type\""), result.out.find("\"sprite\""));
}

TEST_F(TemplateDumpTest, AMissingOrBrokenTemplateFailsWithItsReport) {
    struct Case {
        const char* path;
        const char* message;
    };
    // The second case names a file that exists but is a sprite: a path counts as a template only
    // if there is a template file for it.
    const Case cases[] = {
        {"Prefabs/Nowhere", "there is no template \"Prefabs/Nowhere\""},
        {"Sprites/frame", "there is no template \"Sprites/frame\""},
        {"Prefabs/Broken", "is broken at /components/0/orderInLayr: unknown field \"orderInLayr\" of SpriteRenderer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = dump(c.path);
        EXPECT_EQ(result.exitCode, 1);
        // The report goes to standard error alone, so a reader of standard output never gets half
        // a tree.
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

} // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "platform/libraries/SharedLibrary.h"

namespace {

using engine::SharedLibrary;

struct LookupCase {
    const char* name;
    const char* file;
    const char* function;
    bool found;
    const char* errorNames; // part of the reason when not found
};

class SharedLibraryLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(SharedLibraryLookup, FindsTheFunctionOrSaysWhyNot) {
    const LookupCase& c = GetParam();
    SharedLibrary library(c.file);
    EXPECT_FALSE(library.opened());
    void* address = library.function(c.function);
    EXPECT_EQ(address != nullptr, c.found);
    if (c.found) {
        EXPECT_EQ(library.error(), "");
        EXPECT_TRUE(library.opened());
    } else {
        EXPECT_NE(library.error().find(c.errorNames), std::string::npos) << library.error();
    }
    // Asking again gives the same answer without trying to open it again.
    EXPECT_EQ(library.function(c.function), address);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLibraryLookup,
                         ::testing::Values(LookupCase{"Present", "libcurl.so.4", "curl_version", true, ""},
                                           LookupCase{"MissingFunction", "libcurl.so.4", "curl_no_such_thing", false,
                                                      "curl_no_such_thing"},
                                           LookupCase{"MissingLibrary", "libsunnyside-nowhere.so.0", "anything", false,
                                                      "libsunnyside-nowhere.so.0 cannot be loaded"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that shows no picture, plays no sound and downloads nothing does not load
// these libraries (nor the many they bring) at all.
TEST(SharedLibraryTest, TheGameIsNotLinkedWithTheLibrariesItOpensOnFirstUse) {
    const auto r = testsupport::runProcess({"/usr/bin/ldd", SUNNYSIDE_GAME_LIBRARY});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* library : {"libSDL2", "libcurl"}) EXPECT_EQ(r.out.find(library), std::string::npos) << library;
}

// SDL and the window-system, sound and input libraries it brings are loaded by a run
// that draws, and by no other: a headless run without a screenshot never calls SDL.
TEST(SharedLibraryTest, AHeadlessRunLoadsSdlOnlyWhenItDraws) {
    struct Case {
        const char* name;
        bool screenshot;
    };
    for (const Case& c : {Case{"plays only", false}, Case{"takes a screenshot", true}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder tmp;
        std::vector<std::string> args{SUNNYSIDE_BINARY, "--headless", "--seconds", "3", "--data-dir", tmp.file("data")};
        if (c.screenshot) args.insert(args.end(), {"--screenshot", tmp.file("shot.png"), "--at", "2"});
        // The dynamic loader names every library it loads.
        const auto r = testsupport::runProcess(args, {"LD_DEBUG=files"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_NE(r.err.find("file=libbox2d"), std::string::npos) << "no loader report";
        for (const char* library : {"file=libSDL2-2.0.so.0", "file=libSDL2_ttf", "file=libX11", "file=libpulse"}) {
            EXPECT_EQ(r.err.find(library) != std::string::npos, c.screenshot) << library;
        }
    }
}

} // namespace

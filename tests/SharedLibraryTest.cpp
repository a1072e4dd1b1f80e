#include <gtest/gtest.h>

#include <string>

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
    for (const char* library : {"libSDL2_image", "libSDL2_mixer", "libcurl"})
        EXPECT_EQ(r.out.find(library), std::string::npos) << library;
}

} // namespace

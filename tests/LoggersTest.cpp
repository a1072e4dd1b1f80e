/*
 * Checks the text and level of the lines two logging front ends write, and that their debug flags
 * silence them. A LogCapture collects the output while it is in scope. Both flags are static and
 * outlive a test, so each test sets them itself and leaves them on.
 */
#include <gtest/gtest.h>

#include "foundation/QAV.h"
#include "foundation/ZuLog.h"
#include "platform/core/Log.h"

using engine::Log;
using engine::LogCapture;

namespace {

struct ZuCase {
    const char* name;
    void (*write)();
    Log::Level level;
    const char* line;
};

// An optional second argument becomes an upper-case tag, "audio" giving AUDIO, and numbers are
// written as text. Debug lines arrive at Info level.
const ZuCase kZuCases[] = {
    {"D", [] { ZuLog::D("ready"); }, Log::Level::Info, "[Zu >> DEBUG]: ready"},
    {"D typed", [] { ZuLog::D("ready", "audio"); }, Log::Level::Info, "[Zu >> AUDIO >> DEBUG]: ready"},
    {"W", [] { ZuLog::W(42); }, Log::Level::Warning, "[Zu >> WARNING]: 42"},
    {"W typed", [] { ZuLog::W("x", "net"); }, Log::Level::Warning, "[Zu >> NET >> WARNING]: x"},
    {"E", [] { ZuLog::E(std::string("bad")); }, Log::Level::Error, "[Zu >> ERROR]: bad"},
    {"E typed", [] { ZuLog::E(0.5, "Stage"); }, Log::Level::Error, "[Zu >> STAGE >> ERROR]: 0.5"},
    {"Dc", [] { ZuLog::Dc("tick"); }, Log::Level::Info, "[Zu >> CHRONOS >> UTILITY]: tick"},
};

TEST(ZuLogTest, WritesTaggedLinesAtTheirLevelOnlyWhileDebugActive) {
    for (const ZuCase& c : kZuCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ZuLog::debugActive = true;
        c.write();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, c.line);
        EXPECT_EQ(log.lines()[0].level, c.level);
        ZuLog::debugActive = false;
        c.write();
        // Still one line: the second write, with the flag off, added nothing.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    ZuLog::debugActive = true;
}

TEST(QAVTest, LogAndWarningFollowTheDebugFlagErrorsAlwaysWrite) {
    LogCapture log;
    QAV::isDebugBuild = true;
    QAV::Log("hello");
    QAV::LogWarning("careful");
    QAV::isDebugBuild = false;
    QAV::Log("hidden");
    QAV::LogWarning("hidden");
    QAV::LogError("always");
    QAV::isDebugBuild = true;
    // Five of the calls could write, but the two "hidden" ones fall away, leaving three lines.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "hello");
    EXPECT_EQ(log.lines()[0].level, Log::Level::Info);
    EXPECT_EQ(log.lines()[1].level, Log::Level::Warning);
    EXPECT_EQ(log.lines()[2].text, "always");
    EXPECT_EQ(log.lines()[2].level, Log::Level::Error);
}

} // namespace

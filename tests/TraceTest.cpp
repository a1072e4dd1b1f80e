/*
 * Checks the trace writer against real files in a temporary folder: what a line holds, when it
 * reaches the disk, how log messages are mirrored into it, and what happens under many threads.
 * The fixture gives each test its own folder, and its helpers open a trace there and read the file
 * back, in several tests while the trace is still open. Time and frame come from a clock callback
 * the test supplies, so expected lines can be written out byte for byte. Mirroring lasts from
 * attachToLog until detachFromLog or the end of the trace.
 */
#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/core/Log.h"

using engine::Log;
using engine::Trace;
using nlohmann::json;

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir_ =
            std::filesystem::temp_directory_path() / ("sunnyside-trace-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<Trace> open(const std::string& name) {
        std::string error;
        auto trace = Trace::open(dir_ / name, error);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; after a failure the caller holds null.
        EXPECT_TRUE(trace) << error;
        return trace;
    }

    std::string contents(const std::string& name) {
        // Binary mode, so that comparing two files compares their exact bytes.
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::vector<std::string> lines(const std::string& name) {
        std::vector<std::string> out;
        std::istringstream in(contents(name));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    std::filesystem::path dir_;
};

TEST_F(TraceTest, LinesStartWithTimeFrameAndKindAndAreOnDiskAtOnce) {
    auto trace = open("trace.jsonl");
    trace->write("stage_start", {{"stage", 3}});
    std::uint64_t frame = 0;
    // The clock counts up on each call, so the frames 1 to 4 expected below also prove that write
    // asks it once per line. The write before it was set gets time 0.0 and frame 0.
    trace->setClock([&frame] {
        ++frame;
        return std::pair{frame / 30.0, frame};
    });
    trace->write("sound");
    trace->write("effect", {{"name", "splash"}, {"position", {0.5, -1.25}}});
    // The line's own "kind" and "t" win over fields of the same name, which are dropped.
    trace->write("setting", {{"key", "sound"}, {"value", 1}, {"kind", "ignored"}, {"t", -1}});
    // A bare value instead of an object of fields ends up under "value".
    trace->write("ad", 7);

    // Still open: every line must already be in the file.
    std::vector<std::string> got = lines("trace.jsonl");
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], R"({"t":0.0,"frame":0,"kind":"stage_start","stage":3})");
    EXPECT_EQ(got[1], R"({"t":0.03333333333333333,"frame":1,"kind":"sound"})");
    EXPECT_EQ(got[2], R"({"t":0.06666666666666667,"frame":2,"kind":"effect","name":"splash","position":[0.5,-1.25]})");
    EXPECT_EQ(got[3], R"({"t":0.1,"frame":3,"kind":"setting","key":"sound","value":1})");
    EXPECT_EQ(got[4], R"({"t":0.13333333333333333,"frame":4,"kind":"ad","value":7})");
    for (const std::string& line : got) {
        SCOPED_TRACE(line);
        json j = json::parse(line);
        EXPECT_TRUE(j["t"].is_number());
        EXPECT_TRUE(j["frame"].is_number_integer());
        EXPECT_TRUE(j["kind"].is_string());
    }
}

TEST_F(TraceTest, SameWritesGiveSameBytes) {
    auto run = [this](const std::string& name) {
        auto trace = open(name);
        std::uint64_t frame = 0;
        trace->setClock([&frame] { return std::pair{frame * (1.0 / 30.0), frame}; });
        // The loop counts in the variable the clock reads, so write n carries frame n and the time
        // n/30. The values are ones that are awkward to print: rounded fractions, very large and
        // very small numbers, and NaN, which JSON cannot express but which must not cost a line.
        for (frame = 0; frame < 100; ++frame) {
            trace->write("effect", {{"x", frame / 7.0f},
                                    {"y", 1.0 / (frame + 3.0)},
                                    {"big", 1e21 * frame},
                                    {"tiny", 1e-9 / (frame + 1)},
                                    {"nan", std::nan("")}});
        }
    };
    run("a.jsonl");
    run("b.jsonl");
    EXPECT_EQ(contents("a.jsonl"), contents("b.jsonl"));
    EXPECT_EQ(lines("a.jsonl").size(), 100u);
}

TEST_F(TraceTest, LogLinesAreMirroredUntilTheTraceCloses) {
    {
        // The inner block destroys the trace, which must end the mirroring by itself: the message
        // logged after it may not reach the file.
        auto trace = open("log.jsonl");
        trace->attachToLog();
        trace->attachToLog(); // once is enough
        Log::info("hello");
        Log::warning("careful");
        Log::error("bad byte \xff here"); // not UTF-8: written, not thrown
    }
    Log::info("after the trace closed");

    std::vector<std::string> got = lines("log.jsonl");
    ASSERT_EQ(got.size(), 3u);
    const char* levels[] = {"info", "warning", "error"};
    for (size_t i = 0; i < got.size(); ++i) {
        json j = json::parse(got[i]);
        EXPECT_EQ(j["kind"], "log");
        EXPECT_EQ(j["level"], levels[i]);
    }
    EXPECT_EQ(json::parse(got[0])["text"], "hello");
    // The invalid byte comes back as U+FFFD, the Unicode replacement character, which is these
    // three bytes in UTF-8.
    EXPECT_EQ(json::parse(got[2])["text"], "bad byte \xEF\xBF\xBD here");
}

TEST_F(TraceTest, DetachedTraceGetsNoLogLines) {
    auto trace = open("log.jsonl");
    trace->attachToLog();
    Log::info("one");
    trace->detachFromLog();
    Log::info("two");
    EXPECT_EQ(lines("log.jsonl").size(), 1u);
}

TEST_F(TraceTest, WritersOnManyThreadsNeverInterleave) {
    auto trace = open("threads.jsonl");
    trace->attachToLog();
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kThreads; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kLines; ++i) {
                // Odd i writes to the trace directly and even i goes through the log, so both ways
                // into the file compete.
                if (i % 2) {
                    trace->write("analytics", {{"writer", w}, {"i", i}, {"text", std::string(100, 'a' + w)}});
                } else {
                    Log::info("writer " + std::to_string(w) + " line " + std::to_string(i));
                }
            }
        });
    }
    // Attaching and detaching while others log must not dead-lock.
    std::thread toggler([&] {
        while (!stop) {
            trace->detachFromLog();
            trace->attachToLog();
        }
    });
    for (auto& t : writers) t.join();
    // Stopped only after the writers are joined, so the toggling goes on for as long as they
    // write.
    stop = true;
    toggler.join();
    trace->detachFromLog();

    // Log lines can be missed while the trace is detached, so only the direct writes are counted:
    // 8 * 200 / 2 = 800. Each writer's numbers must arrive in order as 1, 3, 5 and so on.
    std::vector<int> next(kThreads, 1);
    int analytics = 0;
    for (const std::string& line : lines("threads.jsonl")) {
        json j = json::parse(line); // throws on a torn line
        if (j["kind"] != "analytics") continue;
        int w = j["writer"];
        EXPECT_EQ(j["i"], next[w]);
        next[w] += 2;
        ++analytics;
    }
    EXPECT_EQ(analytics, kThreads * kLines / 2);
}

TEST_F(TraceTest, OpenFailsWithAReason) {
    std::string error;
    auto path = dir_ / "no-such-folder" / "trace.jsonl";
    // Opening does not create missing parent folders; it returns null and puts the path and the
    // system's reason into error.
    EXPECT_EQ(Trace::open(path, error), nullptr);
    EXPECT_EQ(error, "cannot write trace file '" + path.string() + "': No such file or directory");
}

/*
 * Checks that downloads run beside the game loop and report back through it. A local server plays
 * well-behaved and failing peers, the client fetches from it, and the fixture keeps running frames
 * until the callback has stored an answer. The callback must arrive on the thread that runs the
 * frames and not from inside get(), so game code can touch its objects in it without locking. The
 * tests also pin down the limits: body size, time, permitted schemes, and silence once the client
 * is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "EngineTestSupport.h"
#include "LocalHttpServer.h"
#include "platform/sdk/CurlHttpClient.h"

using engine::CurlHttpClient;
using engine::HttpClient;
using testsupport::LocalHttpServer;

namespace {

// A game that keeps running frames while its download is under way.
class HttpClientTest : public testsupport::EngineTest {
protected:
    // Empty until the callback runs, which keeps "no answer" apart from an answer with an empty
    // body. It is not cleared by download(), so a second download in the same test would stop
    // waiting at once.
    std::optional<HttpClient::Response> answer;
    bool answeredOnMainThread = false;
    int framesWhileWaiting = 0;

    // Short limits so that the silent-server cases end in about 1.5 s. The total limit covers
    // connecting as well, so it has to be the larger of the two.
    CurlHttpClient::Settings quick() {
        CurlHttpClient::Settings s;
        s.connectTimeoutMs = 1000;
        s.totalTimeoutMs = 1500;
        return s;
    }
    // Starts one download and runs frames until it is answered or 20 s have passed. It reports
    // nothing itself, so callers must assert on answer before reading it.
    void download(CurlHttpClient& client, const std::string& url) {
        const auto mainThread = std::this_thread::get_id();
        client.get(url, [this, mainThread](const HttpClient::Response& r) {
            answer = r;
            answeredOnMainThread = std::this_thread::get_id() == mainThread;
        });
        // The frames go on; the answer comes at the start of one of them. The wall
        // clock only bounds a broken client, it measures nothing.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answer && std::chrono::steady_clock::now() < giveUp) {
            runFrames(1);
            ++framesWhileWaiting;
            // Frames alone would spin through without giving the transfer real time. With at least
            // 5 ms a pass, a 1.5 s timeout is reached in roughly 300 frames at most.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

struct AnswerCase {
    const char* name;
    LocalHttpServer::Mode mode;
    std::string body;
    int status;
    bool ok;
    // Only a fragment is compared, which leaves the rest of the wording free to change.
    const char* errorHas; // part of the error when not ok
};

class HttpAnswerTest : public HttpClientTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HttpAnswerTest, TheAnswerReachesTheGameOnTheMainThread) {
    const AnswerCase& c = GetParam();
    LocalHttpServer server(c.mode, c.body, c.status);
    CurlHttpClient client(engine, quick());
    download(client, server.url("/crosspromotion/serve_ads_video.php?pkg=com.example&plt=1"));
    ASSERT_TRUE(answer) << "no answer at all";
    EXPECT_TRUE(answeredOnMainThread);
    EXPECT_EQ(answer->ok(), c.ok) << answer->error;
    // Success hands over the exact body; failure hands over an error and no body, so a partly
    // received list can never be taken for a complete one.
    if (c.ok) {
        EXPECT_EQ(answer->body, c.body);
        EXPECT_EQ(answer->status, 200);
    } else {
        EXPECT_TRUE(answer->body.empty());
        EXPECT_NE(answer->error.find(c.errorHas), std::string::npos) << answer->error;
    }
    ASSERT_FALSE(server.requests().empty());
    // The path and query must go out unchanged, with nothing re-encoded or dropped.
    EXPECT_EQ(server.requests()[0], "GET /crosspromotion/serve_ads_video.php?pkg=com.example&plt=1 HTTP/1.1");
    // An answered download must no longer count as pending, whether it succeeded or failed.
    EXPECT_EQ(client.pending(), 0u);
}

const std::string kList =
    R"([{"Platform":1,"Package":"com.example.two","Title":"Two","URL":"https://example.com/two","VideoURL":"https://example.com/two.mp4"}])";

// The size cases sit on both sides of the limit: 1u << 20 is 1,048,576 bytes and still passes, one
// byte more is refused. The oversized bodies also come without a declared length, where the client
// has to count what arrives instead of trusting a header.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpAnswerTest,
    ::testing::Values(AnswerCase{"GoodList", LocalHttpServer::Mode::Body, kList, 200, true, ""},
                      AnswerCase{"GoodListWithoutLength", LocalHttpServer::Mode::BodyNoLength, kList, 200, true, ""},
                      AnswerCase{"EmptyBody", LocalHttpServer::Mode::Body, "", 200, true, ""},
                      AnswerCase{"ExactlyOneMebibyte", LocalHttpServer::Mode::Body, std::string(1u << 20, 'x'), 200,
                                 true, ""},
                      AnswerCase{"FiveMebibytes", LocalHttpServer::Mode::Body, std::string(5u << 20, 'x'), 200, false,
                                 "larger than 1 MiB"},
                      AnswerCase{"FiveMebibytesWithoutLength", LocalHttpServer::Mode::BodyNoLength,
                                 std::string(5u << 20, 'x'), 200, false, "larger than 1 MiB"},
                      AnswerCase{"OneByteTooMany", LocalHttpServer::Mode::BodyNoLength,
                                 std::string((1u << 20) + 1, 'x'), 200, false, "larger than 1 MiB"},
                      AnswerCase{"NotFound", LocalHttpServer::Mode::Status, "", 404, false, "HTTP status 404"},
                      AnswerCase{"ServerError", LocalHttpServer::Mode::Status, "", 500, false, "HTTP status 500"},
                      AnswerCase{"NeverAnswers", LocalHttpServer::Mode::Silent, "", 200, false, "timed out"},
                      AnswerCase{"ResetMidBody", LocalHttpServer::Mode::ResetMidBody, kList, 200, false, "reset"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, ASilentServerLeavesTheGameRunningUntilTheDownloadGivesUp) {
    LocalHttpServer server(LocalHttpServer::Mode::Silent);
    CurlHttpClient client(engine, quick());
    download(client, server.url());
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    // A get() that blocked until the timeout would leave this count at about 1. The bound is far
    // below the roughly 300 possible frames, so a slow machine still passes.
    EXPECT_GT(framesWhileWaiting, 10); // frames ran all the while
}

struct RefusedCase {
    const char* name;
    const char* url;
};

class HttpRefusedTest : public HttpClientTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refused address still gets its callback with an error, so the caller needs no separate path
// for it. The last case uses a permitted scheme and fails because nobody answers on that port.
TEST_P(HttpRefusedTest, OnlyHttpAndHttpsAreSpoken) {
    CurlHttpClient client(engine, quick());
    download(client, GetParam().url);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    EXPECT_TRUE(answer->body.empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, HttpRefusedTest,
                         ::testing::Values(RefusedCase{"File", "file:///etc/passwd"},
                                           RefusedCase{"Ftp", "ftp://127.0.0.1:1/x"}, RefusedCase{"Empty", ""},
                                           RefusedCase{"NothingListening", "http://127.0.0.1:1/"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first address is plain http and passes the scheme check; the rule has to hold again for the
// address the server sends back.
TEST_F(HttpClientTest, ARedirectToAnotherSchemeIsNotFollowed) {
    // A server whose answer sends the client on to a local file.
    LocalHttpServer server(LocalHttpServer::Mode::Redirect, "file:///etc/passwd");
    CurlHttpClient client(engine, quick());
    download(client, server.url());
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    EXPECT_TRUE(answer->body.empty());
}

// Offline mode keeps the usual order of events: get() returns first and the failure comes with the
// next frame, so callers see the same sequence as with a real download.
TEST_F(HttpClientTest, OfflineEveryDownloadFailsOnTheNextFrame) {
    auto settings = quick();
    settings.offline = true;
    CurlHttpClient client(engine, settings);
    bool called = false;
    client.get("http://127.0.0.1:1/", [&](const HttpClient::Response& r) {
        called = true;
        EXPECT_EQ(r.error, "offline");
    });
    EXPECT_FALSE(called); // never inside get()
    runFrames(1);
    EXPECT_TRUE(called);
}

TEST_F(HttpClientTest, AClientThatGoesWhileADownloadHangsDropsItsAnswer) {
    LocalHttpServer server(LocalHttpServer::Mode::Silent);
    // Declared outside the block so that it outlives the client; the callback holds a reference to
    // it.
    bool called = false;
    {
        auto settings = quick();
        // Much longer than the test should take, so the download is certain to be still hanging
        // when the client is destroyed.
        settings.totalTimeoutMs = 60'000;
        CurlHttpClient client(engine, settings);
        client.get(server.url(), [&](const HttpClient::Response&) { called = true; });
        runFrames(2);
    } // must not wait for the minute-long timeout
    // Gives a leftover answer the chance to be delivered, since answers arrive at the start of a
    // frame.
    runFrames(2);
    EXPECT_FALSE(called);
}

} // namespace

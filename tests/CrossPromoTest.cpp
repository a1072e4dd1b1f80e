/*
 * Follows a list of promoted apps from a local HTTP server, through download, wrapping and the
 * "cpvideo" setting, to the panel that plays an app's video and opens its address. Fixture tests
 * run the controller in this process: the cache and services are prepared first, launch then
 * builds the scene, visitMenu makes one trip to the menu, and settle runs frames until pending
 * downloads have answered. The run tests start the game binary twice on one data folder, online
 * and then offline, and read its trace files. The remaining tests call the parsers directly,
 * without a scene.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "GameServicesFixture.h"
#include "LocalHttpServer.h"
#include "ProcessRunner.h"
#include "ServiceTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderContext.h"
#include "platform/sdk/CurlHttpClient.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/ScreenVideo.h"
#include "platform/video/FfmpegVideoPlayer.h"
#include "platform/video/VideoPlayer.h"
#include "services/B_Apps.h"
#include "services/CPVideo.h"
#include "services/JsonParser.h"
#include "services/SDKController.h"

using nlohmann::json;
using testsupport::blueVideo;
using testsupport::LocalHttpServer;
using testsupport::RecordingOpener;

namespace {

// A video player that only notes what it was asked to play.
class NotedVideo : public engine::VideoPlayer {
public:
    explicit NotedVideo(std::vector<std::string>& notes) : notes_(notes) {}
    void play(const std::string& url) override {
        url_ = url;
        notes_.push_back("play " + url);
    }
    void stop() override { notes_.push_back("stop"); }
    // With a fixed Idle state and no frame, this player supports checks on what was requested, not
    // on what is drawn.
    State state() const override { return State::Idle; }
    const std::string& url() const override { return url_; }
    std::shared_ptr<const engine::VideoFrame> frame() const override { return nullptr; }

private:
    // A reference to the fixture's list, so the notes remain readable after a player is gone. The
    // list must outlive any call to play or stop.
    std::vector<std::string>& notes_;
    std::string url_;
};

// Builds one entry as the server would send it. Without a url, the address is made from the title,
// so "Alpha" and "Beta" get different ones. The video points at a loopback port, which keeps a
// real player from contacting an outside host.
json app(const std::string& title, const std::string& url = "") {
    return {{"Platform", 1},
            {"Package", "org.maker." + title},
            {"Title", title},
            {"Description", "More fun"},
            {"URL", url.empty() ? "https://store.example/" + title : url},
            {"VideoURL", "http://127.0.0.1:1/" + title + ".ts"}};
}

// Gives the bare array that the server answers with. The cache holds the same text wrapped in an
// object, so tests that fill the cache pass this through B_Apps::Wrap first.
std::string listBody(const std::vector<std::string>& titles) {
    json arr = json::array();
    for (const auto& t : titles) arr.push_back(app(t));
    return arr.dump();
}

// The controller with the menu's panel, downloading through libcurl from a server
// the test runs on 127.0.0.1.
class CrossPromoTest : public testsupport::GameServicesTest {
protected:
    std::unique_ptr<engine::CurlHttpClient> http;
    RecordingOpener opener;
    std::vector<std::string> video;
    SDKController* sdk = nullptr;
    CPVideo* panel = nullptr;

    void SetUp() override {
        GameServicesTest::SetUp();
        services.urls = &opener;
        services.makeVideoPlayer = [this] { return std::make_unique<NotedVideo>(video); };
    }
    // Call it before launch, because the controller asks for its first download while starting up.
    // The total timeout bounds a server that accepts the request but does not answer.
    void withHttp(bool offline = false, long totalTimeoutMs = 5000) {
        engine::CurlHttpClient::Settings s;
        s.offline = offline;
        s.connectTimeoutMs = 1000;
        s.totalTimeoutMs = totalTimeoutMs;
        http = std::make_unique<engine::CurlHttpClient>(engine, s);
        services.http = http.get();
    }
    // Releases the client when the base fixture calls this hook instead of leaving it to the
    // destruction of this class's members; the client was built on the fixture's engine.
    void stopServices() override { http.reset(); }

    // The scene as the game has it: the panel (hidden) and the controller pointing at
    // it, made in one batch so the settings are in place when the controller wakes.
    void launch(const std::string& urlAds) {
        scene().beginBatch();
        engine::SceneObject* canvas = scene().createObject("Canvas");
        engine::SceneObject* panelObject = scene().createObject("CrossPromotion", canvas);
        panelObject->addComponent<engine::Button>();
        panel = panelObject->addComponent<CPVideo>();
        auto* screen = scene().createObject("Video", panelObject)->addComponent<engine::ScreenVideo>();
        auto* title = scene().createObject("Title", panelObject)->addComponent<engine::ScreenText>();
        panel->videoPlayer = screen->ref<engine::ScreenVideo>();
        panel->gameTitle = title->ref<engine::ScreenText>();
        // Hidden while the batch is still open, so the panel is already inactive when the
        // components wake.
        panelObject->setActive(false);
        // Created after the panel, which makes the menu the later sibling. The panel starts at
        // index 0 and has to be moved to 1 when shown.
        scene().createObject("Menu", canvas);

        sdk = scene().createObject("SDKController")->addComponent<SDKController>();
        sdk->cpVideo = panel->ref<CPVideo>();
        sdk->urlAds = urlAds;
        sdk->packageApp = "org.sunnyside.game";
        scene().endBatch();
        runFrames(1);
    }

    // Counts requests made, including those that fail or are refused offline, since each leaves a
    // "get" event in the trace.
    std::size_t downloadsAsked() { return traced("http", {{"event", "get"}}).size(); }
    std::size_t downloadsDone() { return traced("http", {{"event", "done"}}).size(); }
    // Frames go on until every download asked for has answered and been taken in.
    void settle() {
        // Transfers take real time, which running frames does not provide by itself. The loop
        // therefore pauses 2 ms a round, and the limit of 20 seconds ends the wait if an answer
        // fails to come.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (downloadsDone() < downloadsAsked() && std::chrono::steady_clock::now() < giveUp) {
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        runFrames(2);
    }
    // One visit to the menu and back into the game; the title shown, "" for none.
    std::string visitMenu() {
        sdk->ShowCPVideo();
        // Read before any frame runs, so the panel has to appear within the ShowCPVideo call
        // itself. The title is copied before the panel is hidden again.
        const bool shown = panel->object().activeSelf();
        const std::string title = shown ? panel->gameTitle->text : "";
        runFrames(1);
        sdk->HideCPVideo();
        return title;
    }
    std::string cached() { return store->getString("cpvideo"); }
};

TEST_F(CrossPromoTest, AGoodListIsDownloadedWrappedCachedAndPlayed) {
    const std::string body = listBody({"Alpha", "Beta"});
    LocalHttpServer server(LocalHttpServer::Mode::Body, body);
    withHttp();
    launch(server.url("/crosspromotion/serve_ads_video.php"));
    settle();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /crosspromotion/serve_ads_video.php?pkg=org.sunnyside.game&plt=1 HTTP/1.1");
    ASSERT_TRUE(sdk->cpApps);
    EXPECT_EQ(sdk->cpApps->Apps().size(), 2u);
    EXPECT_EQ(sdk->cpApps->Apps()[1].AppTitle(), "Beta");
    EXPECT_EQ(sdk->cpApps->Apps()[1].AppURL(), "https://store.example/Beta");
    EXPECT_TRUE(sdk->isLoaded);
    // The server's text is embedded unchanged under the "apps" key and is not written out anew
    // from the parsed list, so the comparison can be exact.
    EXPECT_EQ(cached(), "{\"apps\":" + body + "}");

    sdk->ShowCPVideo();
    EXPECT_TRUE(panel->object().activeSelf());
    EXPECT_EQ(panel->object().siblingIndex(), 1) << "the panel is drawn above the menu";
    ASSERT_TRUE(sdk->currentCpApp);
    // The pick is random, so the expected video and address are taken from currentCpApp and not
    // from a fixed title.
    EXPECT_EQ(video, std::vector<std::string>{"play " + sdk->currentCpApp->VideoURL});
    EXPECT_EQ(panel->urlClicked, sdk->currentCpApp->URL);
    sdk->HideCPVideo();
    EXPECT_FALSE(panel->object().activeSelf());
    EXPECT_EQ(video.back(), "stop");
    runFrames(1);
    // The single request is the one made at start-up; showing the panel with a downloaded list
    // adds none.
    EXPECT_EQ(downloadsAsked(), 1u) << "a fresh list is not downloaded again";
}

TEST_F(CrossPromoTest, EveryPickIsShownTwiceInARow) {
    LocalHttpServer server(LocalHttpServer::Mode::Body, listBody({"Alpha", "Beta", "Gamma", "Delta"}));
    withHttp();
    launch(server.url("/cp"));
    settle();
    std::vector<std::string> shown;
    for (int visit = 0; visit < 24; ++visit) shown.push_back(visitMenu());
    std::set<std::string> picked;
    // Steps over pairs: entries 0 and 1 are visits 1 and 2 and must match, entries 2 and 3 are the
    // next pick, and so on for twelve picks.
    for (std::size_t i = 0; i < shown.size(); i += 2) {
        EXPECT_FALSE(shown[i].empty());
        EXPECT_EQ(shown[i], shown[i + 1]) << "visit " << i + 2 << " replays visit " << i + 1;
        picked.insert(shown[i]);
    }
    // If the four titles are equally likely, twelve picks agree by chance about once in four
    // million runs, so a single title points to a draw that is stuck.
    EXPECT_GT(picked.size(), 1u) << "each new pick is drawn from the whole list";
    // The counter rises once for each visit that shows an app, replays included. With an empty
    // list it stays at 0.
    EXPECT_EQ(sdk->roll, 24);
}

TEST_F(CrossPromoTest, AnEmptyListIsKeptAsSuchShowsNothingAndDownloadsAgain) {
    LocalHttpServer server(LocalHttpServer::Mode::Body, "[]");
    withHttp();
    launch(server.url("/cp"));
    settle();
    // An empty array is a valid answer and is cached like any other list, unlike a failed
    // download, which leaves the cache alone.
    EXPECT_EQ(cached(), R"({"apps":[]})");
    ASSERT_TRUE(sdk->cpApps);
    EXPECT_TRUE(sdk->cpApps->Apps().empty());
    EXPECT_EQ(visitMenu(), "");
    // One request at start-up and one from the visit: a list with nothing to show does not stop
    // the next download.
    EXPECT_EQ(downloadsAsked(), 2u);
    EXPECT_EQ(sdk->roll, 0);
    EXPECT_TRUE(video.empty());
}

TEST_F(CrossPromoTest, WithoutNetworkOrCacheTheMenuShowsNoVideoAndEveryVisitRetries) {
    withHttp(/*offline=*/true);
    launch("http://127.0.0.1:9/cp");
    settle();
    for (int visit = 1; visit <= 3; ++visit) {
        EXPECT_EQ(visitMenu(), "");
        settle();
        // The start-up attempt counts as one, so the total after the three visits is 2, 3 and 4.
        EXPECT_EQ(downloadsAsked(), 1u + visit);
    }
    EXPECT_FALSE(sdk->cpApps);
    EXPECT_TRUE(cached().empty());
}

TEST_F(CrossPromoTest, WithoutAServerEveryDownloadFailsQuietly) {
    withHttp();
    // Capturing starts before launch so that a line logged while the controller wakes is caught
    // too.
    engine::LogCapture log;
    launch("");
    EXPECT_EQ(visitMenu(), "");
    EXPECT_EQ(downloadsAsked(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

// One way for a download to fail. The server's mode, body and status shape the answer, while
// offline and the timeout act on the client's side.
struct KeepCase {
    const char* name;
    LocalHttpServer::Mode mode;
    std::string body;
    int status;
    bool offline;
    long totalTimeoutMs;
};

class CrossPromoKeepTest : public CrossPromoTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(CrossPromoKeepTest, AFailedDownloadKeepsTheCachedListShownAndRetriesOnEveryVisit) {
    const KeepCase& c = GetParam();
    const std::string stored = B_Apps::Wrap(listBody({"Cached"}));
    store->setString("cpvideo", stored);
    LocalHttpServer server(c.mode, c.body, c.status);
    withHttp(c.offline, c.totalTimeoutMs);
    launch(server.url("/cp"));
    ASSERT_TRUE(sdk->cpApps) << "the cache is there at once";
    // No settle comes before this visit, so the panel must work from the cache without waiting for
    // an answer.
    EXPECT_EQ(visitMenu(), "Cached") << "shown while the download is under way";
    settle();
    // isLoaded stands for a list that came from a download. It stays false although the cached
    // list is loaded and shown, and that is why each visit asks again.
    EXPECT_FALSE(sdk->isLoaded);
    EXPECT_EQ(visitMenu(), "Cached");
    settle();
    EXPECT_EQ(visitMenu(), "Cached");
    // Start-up plus three visits gives 4. The visit made before the first settle asks as well,
    // even if the start-up download is still running.
    EXPECT_EQ(downloadsAsked(), 4u) << "the start-up download and one a visit";
    settle();
    EXPECT_EQ(cached(), stored);
}

// Several bodies would pass if just their text were looked at. TooLarge is a valid empty array
// padded with 5 << 20 = 5,242,880 spaces, so it must be refused for its size. ResetMidBody carries
// a complete list, so the broken transfer has to be the reason. Offline would replace the cache
// with an empty list if its request got through. NeverAnswers uses a total timeout of 600 ms
// because the test waits for it on more than one download.
INSTANTIATE_TEST_SUITE_P(
    Failures, CrossPromoKeepTest,
    ::testing::Values(KeepCase{"Offline", LocalHttpServer::Mode::Body, "[]", 200, true, 5000},
                      KeepCase{"ServerError", LocalHttpServer::Mode::Status, "", 500, false, 5000},
                      KeepCase{"NotJson", LocalHttpServer::Mode::Body, "<html>sorry</html>", 200, false, 5000},
                      KeepCase{"NotAList", LocalHttpServer::Mode::Body, R"({"Title":"x"})", 200, false, 5000},
                      KeepCase{"TooLarge", LocalHttpServer::Mode::Body, "[" + std::string(5u << 20, ' ') + "]", 200,
                               false, 5000},
                      KeepCase{"NeverAnswers", LocalHttpServer::Mode::Silent, "", 200, false, 600},
                      KeepCase{"ResetMidBody", LocalHttpServer::Mode::ResetMidBody,
                               R"([{"Title":"Cut","URL":"https://example.com/cut"}])", 200, false, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromoTest, ADamagedCacheIsIgnoredWithOneWarningUntilADownloadReplacesIt) {
    // Cut off inside a string, as a partly written value would be, so parsing fails and does not
    // merely give an empty list.
    store->setString("cpvideo", R"({"apps":[{"Title":"Half)");
    withHttp(/*offline=*/true);
    engine::LogCapture log;
    launch("http://127.0.0.1:9/cp");
    settle();
    EXPECT_FALSE(sdk->cpApps);
    // Counted after start-up and the failed download but before the visit, so the one warning
    // belongs to reading the cache.
    EXPECT_EQ(log.count("The stored cross-promotion list is damaged; it is ignored until the next download"), 1);
    EXPECT_EQ(cached(), R"({"apps":[{"Title":"Half)") << "kept until a download replaces it";
    EXPECT_EQ(visitMenu(), "");
}

TEST_F(CrossPromoTest, ADamagedCacheGivesWayToTheNextGoodDownload) {
    store->setString("cpvideo", "not json at all");
    const std::string body = listBody({"Fresh"});
    LocalHttpServer server(LocalHttpServer::Mode::Body, body);
    withHttp();
    launch(server.url("/cp"));
    settle();
    // The damaged text is overwritten outright; the cache then holds just what the server sent,
    // wrapped.
    EXPECT_EQ(cached(), B_Apps::Wrap(body));
    EXPECT_EQ(visitMenu(), "Fresh");
}

struct TapCase {
    const char* name;
    std::string url;
    bool opened;
};

class CrossPromoTapTest : public CrossPromoTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(CrossPromoTapTest, ATapOpensOnlyWebAddressesFromTheList) {
    const TapCase& c = GetParam();
    // A list of one app makes the random pick certain, and reading it from the cache means the
    // test needs no server.
    store->setString("cpvideo", B_Apps::Wrap(json::array({app("Only", c.url)}).dump()));
    launch("");
    // The app is shown for each address, including those that must not open. The refusal therefore
    // happens at the tap and does not remove the app from the list.
    ASSERT_EQ(visitMenu(), "Only");
    // visitMenu has hidden the panel again, so it is shown once more for the tap.
    sdk->ShowCPVideo();
    panel->object().getComponent<engine::Button>()->click();
    EXPECT_EQ(opener.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
}

// The last case has an accepted scheme but a space in its path, so looking at the start of the
// address is not enough.
INSTANTIATE_TEST_SUITE_P(Addresses, CrossPromoTapTest,
                         ::testing::Values(TapCase{"Https", "https://store.example/app?id=1", true},
                                           TapCase{"Http", "http://store.example/app", true},
                                           TapCase{"File", "file:///etc/passwd", false},
                                           TapCase{"Script", "javascript:alert(1)", false},
                                           TapCase{"Intent", "market://details?id=x", false},
                                           TapCase{"Spaces", "https://store.example/a b", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PanelVideoCase {
    const char* name;
    LocalHttpServer::Mode mode;
    int status;
    engine::OffscreenTarget::Pixel centre; // of the video's rectangle once it has settled
};

class CrossPromoPanelVideoTest : public CrossPromoTest, public ::testing::WithParamInterface<PanelVideoCase> {};

TEST_P(CrossPromoPanelVideoTest, ThePanelDrawsTheShownAppsVideoOrItsPlainBackground) {
    const PanelVideoCase& c = GetParam();
    const std::string blue = blueVideo();
    if (blue.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    LocalHttpServer videoServer(c.mode, blue, c.status, "video/mp2t");
    json entry = app("Blue");
    entry["VideoURL"] = videoServer.url("/promo/blue.ts");
    store->setString("cpvideo", B_Apps::Wrap(json::array({entry}).dump()));
    // Replaces the note-taking player with the real decoder. It has to be set before launch so
    // that the panel gets this one.
    services.makeVideoPlayer = [this] { return std::make_unique<engine::FfmpegVideoPlayer>(engine); };
    launch("");
    sdk->ShowCPVideo();
    auto* screen = panel->videoPlayer.get();
    ASSERT_NE(screen->player(), nullptr);
    // A black background gives the failing case a known colour that is far from the clip's blue.
    screen->color = {0, 0, 0, 1};

    // Frames go on while the video opens and decodes; the wall clock only bounds a broken player.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Playing alone does not end the wait, because the player can report it before a first frame
    // is decoded, and drawing then would show the background.
    auto settled = [&] {
        const auto s = screen->player()->state();
        return s == engine::VideoPlayer::State::Failed ||
               (s == engine::VideoPlayer::State::Playing && screen->player()->frame());
    };
    while (!settled() && std::chrono::steady_clock::now() < giveUp) {
        runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    engine::OffscreenTarget target(200, 120);
    ASSERT_TRUE(target.valid()) << target.error();
    engine::RenderContext context(target.renderer(), target.textures(), {0, 0, 200, 120}, nullptr);
    screen->drawScreen(context, {0, 0, 200, 120}, engine::Color::white(), {1, 1});
    // The middle of the 200 by 120 target, away from the edges of the video's rectangle.
    const auto p = target.pixel(100, 60);
    // Lossy encoding and colour conversion shift the channels a little, hence the margin of 12. It
    // cannot confuse the two outcomes, since blue is 204 in the clip and 0 in the background.
    EXPECT_NEAR(p.r, c.centre.r, 12);
    EXPECT_NEAR(p.g, c.centre.g, 12);
    EXPECT_NEAR(p.b, c.centre.b, 12);
    EXPECT_EQ(panel->gameTitle->text, "Blue") << "the title shows either way";
}

// The clip's colour is 51, 102, 204. In the 404 case the player ends in Failed and the panel's own
// background is what gets drawn.
INSTANTIATE_TEST_SUITE_P(
    Videos, CrossPromoPanelVideoTest,
    ::testing::Values(PanelVideoCase{"Plays", LocalHttpServer::Mode::Body, 200, {0x33, 0x66, 0xCC, 255}},
                      PanelVideoCase{"CannotOpen", LocalHttpServer::Mode::Status, 404, {0, 0, 0, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads a trace with one JSON object a line and keeps those of one kind in file order, so element
// 0 is the earliest event. A line that is not valid JSON throws and fails the test.
std::vector<json> traceOf(const std::string& path, const std::string& kind) {
    std::vector<json> out;
    std::istringstream in(testsupport::readFile(path));
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line);
        if (j["kind"] == kind) out.push_back(std::move(j));
    }
    return out;
}

TEST(CrossPromoRunTest, TheGameDownloadsFromCpUrlAndShowsTheCachedListOnTheMenuWhenOffline) {
    testsupport::TempFolder tmp;
    // Both runs use this folder; it is the only way the list gets from the online run to the
    // offline one.
    const std::string data = tmp.file("data");
    json entry = app("Pond");
    entry["VideoURL"] = "http://127.0.0.1:1/pond.ts";
    const std::string body = json::array({entry}).dump();
    LocalHttpServer server(LocalHttpServer::Mode::Body, body);
    const std::string endpoint = server.url("/crosspromotion/serve_ads_video.php");

    const std::string online = tmp.file("online.jsonl");
    auto r = testsupport::runProcess({SUNNYSIDE_BINARY, "--headless", "--seconds", "30", "--data-dir", data, "--trace",
                                      online, "--cp-url", endpoint});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests()[0], "GET /crosspromotion/serve_ads_video.php?pkg=org.sunnyside.game&plt=1 HTTP/1.1");
    bool cachedWritten = false;
    // The trace records setting writes with their values, so the cached text can be checked
    // without opening the game's data files.
    for (const auto& s : traceOf(online, "setting"))
        if (s["key"] == "cpvideo" && s["value"] == B_Apps::Wrap(body)) cachedWritten = true;
    EXPECT_TRUE(cachedWritten);

    const std::string offline = tmp.file("offline.jsonl");
    // The server is still running and the address is unchanged, so the --offline switch alone has
    // to keep this run from downloading.
    r = testsupport::runProcess({SUNNYSIDE_BINARY, "--headless", "--seconds", "8", "--data-dir", data, "--trace",
                                 offline, "--cp-url", endpoint, "--offline"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto videos = traceOf(offline, "video");
    ASSERT_FALSE(videos.empty()) << "the menu plays the cached app's video";
    EXPECT_EQ(videos[0]["event"], "play");
    EXPECT_EQ(videos[0]["url"], "http://127.0.0.1:1/pond.ts");
    // Any download that finishes must report failure. A run that asked for none would pass this
    // loop too.
    for (const auto& h : traceOf(offline, "http")) {
        if (h["event"] == "done") {
            EXPECT_FALSE(h["ok"].get<bool>());
        }
    }
}

TEST(CrossPromoListTest, KeysMapOntoFieldsByExactName) {
    // Platform is 2 here, unlike the 1 used elsewhere, and the unknown key "Extra" must not get
    // the app dropped.
    auto list = B_Apps::Parse(R"({"apps":[{"Title":"T","URL":"u","VideoURL":"v","Extra":3,"Platform":2}]})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Apps().size(), 1u);
    EXPECT_EQ(list->Apps()[0].AppTitle(), "T");
    EXPECT_EQ(list->Apps()[0].AppURL(), "u");
    EXPECT_EQ(list->Apps()[0].VideoURL, "v");
    EXPECT_EQ(list->Apps()[0].AppPlatform(), 2);
    // An object where the array belongs, an unwrapped array and cut-off text: Parse reports all
    // three by an empty result and not by an exception.
    for (const char* bad : {R"({"apps":{}})", "[]", "{"}) EXPECT_FALSE(B_Apps::Parse(bad)) << bad;
}

// Only the fields the game uses decide whether an app is kept; one app that
// cannot be promoted leaves the rest of the list.
TEST(CrossPromoListTest, AnAppIsDroppedOnlyForAFieldTheGameUses) {
    struct Case {
        const char* name;
        json change; // merged into a good app; null values remove the key
        bool kept;
    };
    const Case cases[] = {
        {"unused fields of the wrong kind",
         {{"Platform", "one"}, {"Package", 7}, {"Description", json::array()}},
         true},
        {"a title of the wrong kind", {{"Title", 5}}, false},
        {"no address", {{"URL", nullptr}}, false},
        {"no video", {{"VideoURL", nullptr}}, false},
        {"keys are matched case by case", {{"Title", nullptr}, {"title", "lower"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json odd = app("Odd");
        odd.merge_patch(c.change);
        // The changed app stands between two good ones, next to a bare number that is no app at
        // all. Each case thus also checks that a foreign entry is skipped and that the order of
        // the rest is kept.
        const json body = json::array({app("First"), odd, 1, app("Last")});
        auto list = B_Apps::Parse(B_Apps::Wrap(body.dump()));
        ASSERT_TRUE(list);
        std::vector<std::string> titles;
        for (const B_App& a : list->Apps()) titles.push_back(a.AppTitle());
        const std::vector<std::string> expected =
            c.kept ? std::vector<std::string>{"First", "Odd", "Last"} : std::vector<std::string>{"First", "Last"};
        EXPECT_EQ(titles, expected);
        if (c.kept) {
            // Only the first case is kept. Its unused fields of the wrong kind fall back to
            // defaults, so "one" as a platform reads as 0.
            EXPECT_EQ(list->Apps()[1].AppPlatform(), 0);
            EXPECT_EQ(list->Apps()[1].AppPackage(), "");
        }
    }
}

// The game as shipped: a list whose one app has a platform code sent as text
// (a field the game never reads) is kept, and the menu of the next launch shows it.
TEST(CrossPromoRunTest, AWronglyTypedFieldTheGameDoesNotReadKeepsTheList) {
    testsupport::TempFolder tmp;
    json entry = app("Pond");
    // Text where the other entries carry a number. If the parser rejected the app for it, the
    // offline run below would have no video to play.
    entry["Platform"] = "1";
    const std::string body = json::array({entry}).dump();
    LocalHttpServer server(LocalHttpServer::Mode::Body, body);
    const std::string endpoint = server.url("/cp");
    const std::string data = tmp.file("data");
    auto r = testsupport::runProcess({SUNNYSIDE_BINARY, "--headless", "--seconds", "30", "--data-dir", data, "--trace",
                                      tmp.file("online.jsonl"), "--cp-url", endpoint});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(server.requests().empty());

    const std::string offline = tmp.file("offline.jsonl");
    r = testsupport::runProcess({SUNNYSIDE_BINARY, "--headless", "--seconds", "8", "--data-dir", data, "--trace",
                                 offline, "--cp-url", endpoint, "--offline"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto videos = traceOf(offline, "video");
    ASSERT_FALSE(videos.empty()) << "the menu plays the kept app's video";
    // The offline run cannot have fetched this address, so it must come from the list that the
    // first run cached.
    EXPECT_EQ(videos[0]["url"], entry["VideoURL"]);
}

TEST(JsonParserTest, ArraysRoundTripUnderTheStageKey) {
    const std::vector<int> stages{3, 1, 4};
    EXPECT_EQ(Quillmoss::JsonParser::ToJson(stages), R"({"Stage":[3,1,4]})");
    // The round trip must also hold with the second argument set, whatever that does to the text
    // in between.
    EXPECT_EQ(Quillmoss::JsonParser::FromJson<int>(Quillmoss::JsonParser::ToJson(stages, true)), stages);
    // A missing "Stage" key and an element of the wrong type both give an empty vector instead of
    // an exception, so a caller cannot tell them from a stored empty array.
    EXPECT_TRUE(Quillmoss::JsonParser::FromJson<int>(R"({"Other":[1]})").empty());
    EXPECT_TRUE(Quillmoss::JsonParser::FromJson<int>(R"({"Stage":["a"]})").empty());
}

} // namespace

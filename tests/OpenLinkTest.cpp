// The link out of the game: which address it opens, the ways a player opens it,
// and the addresses it refuses to hand on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "ServiceTestSupport.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/sdk/LocalUrlOpener.h"
#include "platform/sdk/PlatformServices.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "screens/OpenLink.h"

using engine::SceneObject;
using testsupport::RecordingOpener;

namespace {

// Puts an in-memory settings store and a recording opener in place of the real ones, so each test
// can read back which addresses were handed on and no browser starts.
class OpenLinkTest : public testsupport::PhysicsTest {
protected:
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    RecordingOpener opener;
    engine::PlatformServices services;

    void SetUp() override {
        // A link takes its addresses from the settings as it is added to an object, so the store
        // must be set before any link is created.
        engine::setSettings(store.get());
        services.urls = &opener;
        engine::PlatformServices::install(&services);
    }
    // Both globals point into this fixture and are reset before its members go.
    void TearDown() override {
        engine::PlatformServices::install(nullptr);
        engine::setSettings(nullptr);
    }
    // Sets the address after the component has loaded its own, so the given one wins over the
    // setting and the default.
    OpenLink* link(const std::string& url) {
        auto* l = scene().createObject("Link")->addComponent<OpenLink>();
        l->urlAndroid = url;
        return l;
    }
};

// When opened is false, the case expects exactly one warning and nothing handed on.
struct AddressCase {
    const char* name;
    const char* url;
    bool opened;
};

class OpenLinkAddressTest : public OpenLinkTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(OpenLinkAddressTest, HandsOnWebAddressesOnly) {
    const AddressCase& c = GetParam();
    engine::LogCapture log;
    link(c.url)->OpenURL();
    if (c.opened) {
        // The address is handed on as written; the upper-case scheme, for instance, is not changed
        // to lower case.
        EXPECT_EQ(opener.opened, std::vector<std::string>{c.url});
        EXPECT_TRUE(log.lines().empty());
    } else {
        EXPECT_TRUE(opener.opened.empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Warning);
        EXPECT_NE(log.lines()[0].text.find("not a web address"), std::string::npos);
        // Whatever the address holds, the log line has no control characters.
        for (char ch : log.lines()[0].text) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << c.name;
    }
}

// To be opened, an address needs the scheme http or https in any letter case and a host, which the
// NoHost case leaves empty between its slashes. Spaces and line breaks refuse an otherwise good
// address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenLinkAddressTest,
    ::testing::Values(AddressCase{"Https", "https://store.example.com/apps/details?id=com.example.two", true},
                      AddressCase{"Http", "http://games.example.org/more", true},
                      AddressCase{"UpperCaseScheme", "HTTPS://store.example.com/x", true},
                      AddressCase{"StoreScheme", "market://details?id=com.example.two", false},
                      AddressCase{"Script", "javascript:alert(1)", false},
                      AddressCase{"LocalFile", "file:///etc/passwd", false},
                      AddressCase{"NoHost", "https:///path", false}, AddressCase{"Blank", "", false},
                      AddressCase{"CommandInside", "https://example.com/a b;rm -rf ~", false},
                      AddressCase{"LineBreak", "https://example.com/\nsecond line", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenLinkTest, WithoutAnOpenerItSaysSoAndGoesOn) {
    // Takes away the services that SetUp installed; the recorder still exists and shows that
    // nothing reached it.
    engine::PlatformServices::install(nullptr);
    engine::LogCapture log;
    link("https://store.example.com/x")->OpenURL();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(log.contains("Link \"Link\": no way to open https://store.example.com/x here"));
}

// When stored is false, neither key is written and both addresses must be the built-in ones.
struct SettingCase {
    const char* name;
    bool stored;
    const char* expected; // null: the built-in address
};

class OpenLinkSettingTest : public OpenLinkTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(OpenLinkSettingTest, TheAddressIsAStoredSetting) {
    const SettingCase& c = GetParam();
    if (c.stored) {
        // Written before the component is added, because that is when it reads them.
        store->setString(OpenLink::kUrlAndroidKey, c.expected);
        store->setString(OpenLink::kUrlIOSKey, "https://store.example.com/ios/two");
    }
    auto* l = scene().createObject("Link")->addComponent<OpenLink>();
    const std::string expected = c.expected ? c.expected : OpenLink::kDefaultUrlAndroid;
    EXPECT_EQ(l->urlAndroid, expected);
    EXPECT_EQ(l->urlIOS, c.stored ? "https://store.example.com/ios/two" : OpenLink::kDefaultUrlIOS);
    // The stored case has different addresses for the two platforms, so the check below also shows
    // that the Android one is used here.
    l->OpenURL();
    EXPECT_EQ(opener.opened, std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(Settings, OpenLinkSettingTest,
                         ::testing::Values(SettingCase{"BuiltIn", false, nullptr},
                                           SettingCase{"Stored", true, "https://store.example.com/apps/two"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tap on the link's shape, a click on its button and a call of its operation by
// name (as a scene binds it) all open the same address.
TEST_F(OpenLinkTest, TapClickAndTheBoundOperationOpenTheSameAddress) {
    const std::string url = "https://store.example.com/apps/two";
    auto* cam = object("Camera", {0, 0})->addComponent<engine::Camera>();
    // The screen size is set before the world point is converted, as the pixel position depends on
    // it.
    engine.system<engine::Input>().setScreenSize(540, 960);

    SceneObject* sign = wall("Sign", {1, 2}, {1, 1}, true);
    sign->addComponent<OpenLink>()->urlAndroid = url;
    // Converting the sign's centre makes the tap land on it whatever the camera's scale.
    const engine::Vec3 at = cam->worldToScreen({1, 2, 0});
    engine.system<engine::Input>().pushPointerDown(at.x, at.y);
    // A step between press and release lets the game see them as two separate events.
    steps(1);
    engine.system<engine::Input>().pushPointerUp();
    steps(1);
    ASSERT_EQ(opener.opened, std::vector<std::string>{url});

    SceneObject* menuLink = scene().createObject("MoreGames");
    auto* button = menuLink->addComponent<engine::Button>();
    auto* l = menuLink->addComponent<OpenLink>(); // binds the button as it wakes
    l->urlAndroid = url;
    button->click();
    ASSERT_TRUE(engine::ComponentRegistry::invoke(*l, "OpenURL"));
    // One entry each for the tap, the click and the call by name; a fourth would mean that one of
    // them opened the address twice.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{url, url, url}));
}

TEST_F(OpenLinkTest, AButtonBoundElsewhereKeepsItsHandler) {
    SceneObject* o = scene().createObject("Shared");
    auto* button = o->addComponent<engine::Button>();
    int own = 0;
    // Set before the link is added, so the link finds the button taken and must leave the handler
    // alone.
    button->onClick = [&] { ++own; };
    o->addComponent<OpenLink>();
    button->click();
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(opener.opened.empty());
}

// The menu's link template: its button opens the store page, and a headless run
// writes the address into the trace instead of starting a browser.
TEST_F(OpenLinkTest, TheMoreGamesTemplateOpensTheStorePageIntoTheTrace) {
    std::vector<nlohmann::json> trace;
    // Must come before the opener is built, as its second argument is worked out from this flag.
    engine.setHeadless(true);
    engine.setTraceWriter([&](std::string_view kind, const nlohmann::json& fields) {
        if (kind == "open_url") trace.push_back(fields);
    });
    engine::LocalUrlOpener headless(&engine, !engine.headless());
    // The installed services are this same object, so changing its pointer is enough and no new
    // install is needed.
    services.urls = &headless;

    engine::ResourceStore assets(engine, SUNNYSIDE_BUILD_ASSETS);
    engine::LogCapture log;
    engine::Template* t = assets.findTemplate("Prefabs/UI/MoreGames");
    ASSERT_NE(t, nullptr);
    SceneObject* copy = t->instantiate();
    runFrames(1);
    SceneObject* more = copy->find("MoreGames");
    ASSERT_NE(more, nullptr);
    auto* button = more->getComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(more->getComponent<OpenLink>(), nullptr);
    button->click();
    ASSERT_EQ(trace.size(), 1u);
    // The settings store is empty in this test, so the address that comes out is the built-in one.
    EXPECT_EQ(trace[0]["url"], OpenLink::kDefaultUrlAndroid);
    EXPECT_EQ(trace[0]["opened"], false);
    // The text after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

} // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderContext.h"
#include "platform/sdk/HouseAdPainter.h"

using engine::AdNetwork;
using engine::Advert;
using engine::HouseAdPainter;
using engine::OffscreenTarget;

namespace {

constexpr int kW = 540, kH = 960;
const OffscreenTarget::Pixel kUntouched{0, 0, 0, 0};

// Paints `screen` into a fresh transparent picture. With SUNNYSIDE_SHOT_DIR set the
// picture is also written there as <name>.png, for looking at.
std::unique_ptr<OffscreenTarget> paint(const AdNetwork::Screen& screen, const std::string& name) {
    auto target = std::make_unique<OffscreenTarget>(kW, kH);
    EXPECT_TRUE(target->valid()) << target->error();
    const engine::RenderContext context(target->renderer(), target->textures(), {0, 0, float(kW), float(kH)}, nullptr);
    HouseAdPainter::paint(context, screen);
    if (const char* dir = std::getenv("SUNNYSIDE_SHOT_DIR")) {
        std::string error;
        EXPECT_TRUE(target->savePng(std::string(dir) + "/" + name + ".png", error)) << error;
    }
    return target;
}

// The pixel at a viewport point (0..1 from the bottom left).
OffscreenTarget::Pixel at(const OffscreenTarget& t, float x, float y) {
    return t.pixel(static_cast<int>(x * kW), static_cast<int>((1.0f - y) * kH));
}

AdNetwork::Screen fullScreen(Advert::Kind kind, double secondsLeft, bool closable) {
    AdNetwork::Screen s;
    s.showing = true;
    s.kind = kind;
    s.title = kind == Advert::Kind::Rewarded ? "Watch to the end for your reward" : "A word from Sunnyside";
    s.secondsLeft = secondsLeft;
    s.closable = closable;
    return s;
}

engine::Vec2 closeCentre() {
    const auto b = HouseAdPainter::closeButton(float(kH) / float(kW));
    return {b.x + b.w / 2, b.y + b.h / 2};
}

TEST(HouseAdPainterTest, AFullScreenAdvertCoversThePictureWithItsCloseButtonWhereTheShieldLooks) {
    const auto waiting = paint(fullScreen(Advert::Kind::Interstitial, 3, false), "house_ad_interstitial");
    const auto ready = paint(fullScreen(Advert::Kind::Interstitial, 0, true), "house_ad_interstitial_closable");
    for (auto [x, y] : {std::pair{0.01f, 0.01f}, {0.99f, 0.5f}, {0.5f, 0.99f}, {0.3f, 0.15f}})
        EXPECT_EQ(at(*waiting, x, y).a, 255) << x << "," << y; // nothing of the game shows through
    const engine::Vec2 c = closeCentre();
    // Offset from the centre, off the cross and the countdown digit.
    const auto idle = at(*waiting, c.x - 0.035f, c.y);
    const auto live = at(*ready, c.x - 0.035f, c.y);
    EXPECT_NE(idle, live); // the button shows when it works
    EXPECT_GT(live.r, 200);
    EXPECT_LT(live.g, 120);
    EXPECT_NE(at(*ready, c.x - 0.035f, c.y - 0.06f), live); // and it is a button, not the whole corner
}

TEST(HouseAdPainterTest, TheRewardedAdvertShowsItsCountdownAndLaterItsReward) {
    auto s = fullScreen(Advert::Kind::Rewarded, 2.4, true);
    EXPECT_EQ(HouseAdPainter::countdownText(s), "Your reward in 3 s");
    paint(s, "house_ad_rewarded");
    s.secondsLeft = 0;
    s.rewardEarned = true;
    EXPECT_EQ(HouseAdPainter::countdownText(s), "Reward earned! Close to go on");
    EXPECT_EQ(HouseAdPainter::countdownText(fullScreen(Advert::Kind::Interstitial, 1.2, false)), "Close in 2 s");
}

TEST(HouseAdPainterTest, TheBannerIsAStripAtTheBottomAndNothingWhenHidden) {
    AdNetwork::Screen s;
    s.bannerText = "Sunnyside house advert";
    const auto hidden = paint(s, "banner_hidden");
    for (float y : {0.01f, 0.05f, 0.5f}) EXPECT_EQ(at(*hidden, 0.5f, y), kUntouched);

    s.bannerVisible = true;
    const auto shown = paint(s, "banner");
    const float strip = static_cast<float>(AdNetwork::kBannerHeight);
    EXPECT_EQ(at(*shown, 0.98f, 0.01f).a, 255);
    EXPECT_EQ(at(*shown, 0.02f, strip - 0.01f).a, 255);
    EXPECT_EQ(at(*shown, 0.5f, strip + 0.01f), kUntouched); // the play field above is left alone
    EXPECT_EQ(at(*shown, 0.5f, 0.9f), kUntouched);
}

} // namespace

#include "platform/sdk/HouseAdPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr Color kBackdrop{0.09f, 0.20f, 0.27f, 1.0f};
constexpr Color kCard{0.99f, 0.93f, 0.76f, 1.0f};
constexpr Color kSun{1.0f, 0.74f, 0.18f, 1.0f};
constexpr Color kInk{0.16f, 0.13f, 0.10f, 1.0f};
constexpr Color kButton{0.95f, 0.35f, 0.25f, 1.0f};
constexpr Color kButtonIdle{0.55f, 0.58f, 0.60f, 1.0f};
constexpr Color kBanner{0.13f, 0.35f, 0.45f, 1.0f};

PixelRect toPixels(const PixelRect& picture, const HouseAdPainter::Area& a) {
    return {picture.x + a.x * picture.w, picture.y + (1.0f - a.y - a.h) * picture.h, a.w * picture.w, a.h * picture.h};
}

// A text centred on `centre`, `pixels` high, wrapped at `wrap` pixels.
void text(const RenderContext& c, const std::string& s, Vec2 centre, int pixels, bool bold, int wrap, Color color) {
    if (s.empty() || pixels < 1) return;
    const TextureCache::Image image = c.textures().text(s, pixels, bold, wrap, 1);
    if (!image) return;
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    c.drawImage(image, {std::round(centre.x - w / 2), std::round(centre.y - h / 2), w, h}, 0, false, false, color);
}

// A bar from a to b, `width` pixels thick.
void bar(const RenderContext& c, Vec2 a, Vec2 b, float width, Color color) {
    const Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len <= 0) return;
    const Vec2 n{-d.y / len * width / 2, d.x / len * width / 2};
    c.fillConvex({a + n, b + n, b - n, a - n}, color);
}

void paintFullScreen(const RenderContext& c, const AdNetwork::Screen& s) {
    const PixelRect& p = c.picture();
    c.fillRect(p, kBackdrop);
    const float unit = std::min(p.w, p.h * 9.0f / 16.0f);
    const PixelRect card{p.x + p.w * 0.08f, p.y + p.h * 0.22f, p.w * 0.84f, p.h * 0.56f};
    c.fillRoundedRect(card, unit * 0.05f, kCard);
    const Vec2 sunAt{card.x + card.w / 2, card.y + card.h * 0.30f};
    c.fillCircle(sunAt, unit * 0.16f, kSun);
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * kPi / 6.0f;
        const Vec2 dir{std::cos(a), std::sin(a)};
        bar(c, sunAt + Vec2{dir.x * unit * 0.20f, dir.y * unit * 0.20f},
            sunAt + Vec2{dir.x * unit * 0.26f, dir.y * unit * 0.26f}, unit * 0.025f, kSun);
    }
    const int wrap = static_cast<int>(card.w * 0.86f);
    text(c, "Sunnyside", {sunAt.x, card.y + card.h * 0.60f}, static_cast<int>(unit * 0.10f), true, wrap, kInk);
    text(c, s.title, {sunAt.x, card.y + card.h * 0.74f}, static_cast<int>(unit * 0.052f), false, wrap, kInk);
    text(c, HouseAdPainter::countdownText(s), {sunAt.x, card.y + card.h * 0.88f}, static_cast<int>(unit * 0.058f), true,
         wrap, s.kind == Advert::Kind::Rewarded ? kButton : kInk);

    const PixelRect button = toPixels(p, HouseAdPainter::closeButton(p.w > 0 ? p.h / p.w : 1));
    const Vec2 mid{button.x + button.w / 2, button.y + button.h / 2};
    c.fillCircle(mid, button.w / 2, s.closable ? kButton : kButtonIdle);
    if (s.closable) {
        const float r = button.w * 0.22f;
        bar(c, mid + Vec2{-r, -r}, mid + Vec2{r, r}, button.w * 0.11f, Color::white());
        bar(c, mid + Vec2{-r, r}, mid + Vec2{r, -r}, button.w * 0.11f, Color::white());
    } else {
        text(c, std::to_string(static_cast<int>(std::ceil(s.secondsLeft))), mid, static_cast<int>(button.h * 0.5f),
             true, 0, Color::white());
    }
}

void paintBanner(const RenderContext& c, const AdNetwork::Screen& s) {
    const PixelRect strip = toPixels(c.picture(), HouseAdPainter::banner(s.bannerPosition));
    c.fillRect(strip, kBanner);
    const float h = strip.h;
    c.fillCircle({strip.x + h * 0.6f, strip.y + h / 2}, h * 0.3f, kSun);
    text(c, s.bannerText, {strip.x + strip.w / 2 + h * 0.3f, strip.y + h / 2}, static_cast<int>(h * 0.36f), true,
         static_cast<int>(strip.w - h * 1.6f), Color::white());
}

} // namespace

HouseAdPainter::Area HouseAdPainter::closeButton(float aspect) {
    const float w = 0.12f;
    const float h = aspect > 0 ? w / aspect : w;
    return {1.0f - w - 0.03f, 1.0f - h - 0.03f / std::max(aspect, 0.01f), w, h};
}

HouseAdPainter::Area HouseAdPainter::banner(Advert::Position position) {
    const float h = static_cast<float>(AdNetwork::kBannerHeight);
    return {0, position == Advert::Position::Top ? 1.0f - h : 0.0f, 1.0f, h};
}

std::string HouseAdPainter::countdownText(const AdNetwork::Screen& s) {
    const int left = static_cast<int>(std::ceil(s.secondsLeft));
    if (s.kind == Advert::Kind::Rewarded) {
        if (s.rewardEarned) return "Reward earned! Close to go on";
        return "Your reward in " + std::to_string(left) + " s";
    }
    return s.closable ? "Tap the cross to go on" : "Close in " + std::to_string(left) + " s";
}

void HouseAdPainter::paint(const RenderContext& context, const AdNetwork::Screen& screen) {
    if (screen.showing) {
        paintFullScreen(context, screen);
        return; // the full-screen advert covers the banner too
    }
    if (screen.bannerVisible) paintBanner(context, screen);
}

} // namespace engine

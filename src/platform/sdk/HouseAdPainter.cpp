#include "platform/sdk/HouseAdPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr Color kBackdrop{0.09f, 0.20f, 0.27f, 1.0f};
constexpr Color kCard{0.99f, 0.93f, 0.76f, 1.0f};
constexpr Color kSky{0.55f, 0.80f, 0.95f, 1.0f};
constexpr Color kSun{1.0f, 0.74f, 0.18f, 1.0f};
constexpr Color kInk{0.16f, 0.13f, 0.10f, 1.0f};
constexpr Color kSoftInk{0.42f, 0.33f, 0.22f, 1.0f};
constexpr Color kButton{0.95f, 0.35f, 0.25f, 1.0f};
constexpr Color kButtonIdle{0.55f, 0.58f, 0.60f, 1.0f};
constexpr Color kBanner{0.13f, 0.35f, 0.45f, 1.0f};
constexpr Color kCallToAction{0.30f, 0.72f, 0.36f, 1.0f};
constexpr Color kPan{0.22f, 0.24f, 0.28f, 1.0f};
constexpr Color kPanRim{0.36f, 0.38f, 0.43f, 1.0f};
constexpr Color kWhite{1.0f, 0.99f, 0.96f, 1.0f};
constexpr Color kTag{1.0f, 0.84f, 0.25f, 1.0f};

// What the house adverts advertise, as an advert says it.
constexpr const char* kProduct = "Sunnyside";
constexpr const char* kTagline = "Get the egg into the pan!";

PixelRect toPixels(const PixelRect& picture, const HouseAdPainter::Area& a) {
    return {picture.x + a.x * picture.w, picture.y + (1.0f - a.y - a.h) * picture.h, a.w * picture.w, a.h * picture.h};
}

// A text `pixels` high, wrapped at `wrap` pixels, centred on `centre` (or, with
// `fromLeft`, starting at centre.x); returns its width.
float text(const RenderContext& c, const std::string& s, Vec2 centre, int pixels, bool bold, int wrap, Color color,
           bool fromLeft = false) {
    if (s.empty() || pixels < 1) return 0;
    const TextureCache::Image image = c.textures().text(s, pixels, bold, wrap, 1);
    if (!image) return 0;
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    const float left = fromLeft ? centre.x : centre.x - w / 2;
    c.drawImage(image, {std::round(left), std::round(centre.y - h / 2), w, h}, 0, false, false, color);
    return w;
}

// A bar from a to b, `width` pixels thick.
void bar(const RenderContext& c, Vec2 a, Vec2 b, float width, Color color) {
    const Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len <= 0) return;
    const Vec2 n{-d.y / len * width / 2, d.x / len * width / 2};
    c.fillConvex({a + n, b + n, b - n, a - n}, color);
}

// The advert's picture: an egg fried sunny side up in a pan, in a square of `size`.
void art(const RenderContext& c, Vec2 centre, float size) {
    const float u = size / 10.0f;
    // The pan: a dark bowl under a rim, with its handle to the right.
    bar(c, centre + Vec2{2.6f * u, 1.2f * u}, centre + Vec2{4.8f * u, 0.4f * u}, 0.9f * u, kPan);
    c.fillRoundedRect({centre.x - 3.6f * u, centre.y - 0.2f * u, 7.2f * u, 3.0f * u}, 1.4f * u, kPan);
    c.fillRoundedRect({centre.x - 4.0f * u, centre.y - 0.6f * u, 8.0f * u, 1.0f * u}, 0.5f * u, kPanRim);
    // The egg, just landed: white in three soft lobes and the yolk.
    c.fillCircle(centre + Vec2{-1.3f * u, -1.5f * u}, 1.6f * u, kWhite);
    c.fillCircle(centre + Vec2{1.1f * u, -1.3f * u}, 1.7f * u, kWhite);
    c.fillCircle(centre + Vec2{0.0f, -2.4f * u}, 1.5f * u, kWhite);
    c.fillCircle(centre + Vec2{0.0f, -1.6f * u}, 1.0f * u, kSun);
}

// A rounded "button" with its words, the advert's call to action.
void callToAction(const RenderContext& c, const PixelRect& box, const std::string& words) {
    c.fillRoundedRect(box, box.h / 2, kCallToAction);
    text(c, words, {box.x + box.w / 2, box.y + box.h / 2}, static_cast<int>(box.h * 0.5f), true, 0, Color::white());
}

// The small "AD" tag real adverts carry in a corner.
void adTag(const RenderContext& c, Vec2 topLeft, float height) {
    const PixelRect tag{topLeft.x, topLeft.y, height * 1.7f, height};
    c.fillRoundedRect(tag, height * 0.25f, kTag);
    text(c, "AD", {tag.x + tag.w / 2, tag.y + tag.h / 2}, static_cast<int>(height * 0.7f), true, 0, kInk);
}

void paintFullScreen(const RenderContext& c, const AdNetwork::Screen& s) {
    const PixelRect& p = c.picture();
    c.fillRect(p, kBackdrop);
    const float unit = std::min(p.w, p.h * 9.0f / 16.0f);
    const PixelRect card{p.x + p.w * 0.08f, p.y + p.h * 0.16f, p.w * 0.84f, p.h * 0.66f};
    c.fillRoundedRect(card, unit * 0.05f, kCard);
    // The art on a patch of sky at the top of the card, the sun behind the pan.
    const PixelRect sky{card.x + unit * 0.03f, card.y + unit * 0.03f, card.w - unit * 0.06f, card.h * 0.42f};
    c.fillRoundedRect(sky, unit * 0.04f, kSky);
    c.fillCircle({sky.x + sky.w * 0.74f, sky.y + sky.h * 0.34f}, unit * 0.11f, kSun);
    art(c, {sky.x + sky.w / 2, sky.y + sky.h * 0.62f}, std::min(sky.w, sky.h) * 0.9f);
    adTag(c, {card.x + unit * 0.05f, card.y + unit * 0.05f}, unit * 0.06f);

    const int wrap = static_cast<int>(card.w * 0.86f);
    const float mid = card.x + card.w / 2;
    text(c, kProduct, {mid, card.y + card.h * 0.52f}, static_cast<int>(unit * 0.10f), true, wrap, kInk);
    text(c, kTagline, {mid, card.y + card.h * 0.61f}, static_cast<int>(unit * 0.052f), false, wrap, kSoftInk);
    text(c, s.title, {mid, card.y + card.h * 0.68f}, static_cast<int>(unit * 0.045f), false, wrap, kSoftInk);
    callToAction(c, {mid - card.w * 0.3f, card.y + card.h * 0.74f, card.w * 0.6f, unit * 0.13f}, "INSTALL NOW");
    text(c, HouseAdPainter::countdownText(s), {mid, card.y + card.h * 0.93f}, static_cast<int>(unit * 0.05f), true,
         wrap, s.kind == Advert::Kind::Rewarded ? kButton : kInk);

    const PixelRect button = toPixels(p, HouseAdPainter::closeButton(p.w > 0 ? p.h / p.w : 1));
    const Vec2 centre{button.x + button.w / 2, button.y + button.h / 2};
    c.fillCircle(centre, button.w / 2, s.closable ? kButton : kButtonIdle);
    if (s.closable) {
        const float r = button.w * 0.22f;
        bar(c, centre + Vec2{-r, -r}, centre + Vec2{r, r}, button.w * 0.11f, Color::white());
        bar(c, centre + Vec2{-r, r}, centre + Vec2{r, -r}, button.w * 0.11f, Color::white());
    } else {
        text(c, std::to_string(static_cast<int>(std::ceil(s.secondsLeft))), centre, static_cast<int>(button.h * 0.5f),
             true, 0, Color::white());
    }
}

// The banner as an advert card of its own: art, the name and its line, and a
// call to action.
void paintBanner(const RenderContext& c, const AdNetwork::Screen& s) {
    const PixelRect strip = toPixels(c.picture(), HouseAdPainter::banner(s.bannerPosition));
    c.fillRect(strip, kBanner);
    const float h = strip.h;
    const float pad = h * 0.1f;
    const PixelRect card{strip.x + pad, strip.y + pad, strip.w - 2 * pad, h - 2 * pad};
    c.fillRoundedRect(card, card.h * 0.2f, kCard);
    const PixelRect patch{card.x + pad * 0.6f, card.y + pad * 0.6f, card.h - pad * 1.2f, card.h - pad * 1.2f};
    c.fillRoundedRect(patch, patch.h * 0.2f, kSky);
    art(c, {patch.x + patch.w / 2, patch.y + patch.h * 0.62f}, patch.w * 0.95f);

    const PixelRect button{card.x + card.w - card.h * 2.2f - pad, card.y + card.h * 0.2f, card.h * 2.2f, card.h * 0.6f};
    callToAction(c, button, "INSTALL");
    const float textLeft = patch.x + patch.w + pad;
    const int wrap = static_cast<int>(button.x - textLeft - pad);
    text(c, kProduct, {textLeft, card.y + card.h * 0.34f}, static_cast<int>(card.h * 0.36f), true, wrap, kInk, true);
    text(c, kTagline, {textLeft, card.y + card.h * 0.72f}, static_cast<int>(card.h * 0.24f), false, wrap, kSoftInk,
         true);
    adTag(c, {patch.x, patch.y}, card.h * 0.22f);
    (void)s.bannerText; // the network's name for the advert; the card speaks for itself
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

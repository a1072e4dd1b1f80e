/*
 * Shows a video in its screen rectangle, with a plain panel behind it or in its place. play()
 * creates the player on first use, and drawScreen pulls the current picture through a texture tied
 * to the renderer. The player outlives stop() and is reused by the next play(); onDestroy lets go
 * of both.
 */
#include "platform/ui/ScreenVideo.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/sdk/PlatformServices.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoTexture.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<ScreenVideo>("ScreenVideo")
                            .field("color", &ScreenGraphic::color)
                            .field("raycastTarget", &ScreenGraphic::raycastTarget);
} // namespace

// Defined here because the unique_ptr members need the complete player and texture types, which
// the header only declares.
ScreenVideo::ScreenVideo() = default;
ScreenVideo::~ScreenVideo() = default;

void ScreenVideo::play(const std::string& url) {
    if (!player_) {
        const auto& make = PlatformServices::current().makeVideoPlayer;
        // When no factory is set the player stays null; the url is still recorded, and the next
        // play() tries again.
        if (make) player_ = make();
    }
    url_ = url;
    if (player_) player_->play(url);
}

void ScreenVideo::stop() {
    url_.clear();
    if (player_) player_->stop();
}

void ScreenVideo::onDestroy() {
    texture_.reset();
    player_.reset();
}

void ScreenVideo::drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 /*unitPixels*/) {
    const Color c = RenderContext::multiply(color, tint);
    if (box.w <= 0 || box.h <= 0) return;
    TextureCache::Image image;
    if (player_ && player_->state() == VideoPlayer::State::Playing) {
        // A texture belongs to the renderer that made it, so a different renderer needs a new one.
        if (!texture_ || textureRenderer_ != context.renderer()) {
            texture_ = std::make_unique<VideoTexture>(context.renderer());
            textureRenderer_ = context.renderer();
        }
        image = texture_->update(*player_);
    }
    if (!image || image.width <= 0 || image.height <= 0) {
        if (c.a > 0) context.fillRect(box, c);
        return;
    }
    // A 1600x900 picture in an 800x600 box gets s = 0.5 and draws 800x450, leaving 75 pixels of
    // panel above and below.
    const float s = std::min(box.w / static_cast<float>(image.width), box.h / static_cast<float>(image.height));
    PixelRect dst{0, 0, static_cast<float>(image.width) * s, static_cast<float>(image.height) * s};
    dst.x = box.x + (box.w - dst.w) * 0.5f;
    dst.y = box.y + (box.h - dst.h) * 0.5f;
    if (c.a > 0) context.fillRect(box, c);
    // The picture takes only the tint's alpha: it fades with its control, but neither `color` nor
    // a darkening tint alters it.
    context.drawImage(image, dst, 0, false, false, RenderContext::multiply(Color::white(), {1, 1, 1, tint.a}));
}

} // namespace engine

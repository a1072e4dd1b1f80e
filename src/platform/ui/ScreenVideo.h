#pragma once

#include <memory>
#include <string>

#include "platform/ui/ScreenGraphic.h"

struct SDL_Renderer;

namespace engine {

class VideoPlayer;
class VideoTexture;

// A video playing in its screen rectangle, kept to the video's proportions and
// centred. The player comes from the run's services (PlatformServices) on the first
// play; without one nothing plays. Until a picture has been decoded, and for a video
// that cannot be opened, the rectangle shows `color` as a plain panel.
class ScreenVideo : public ScreenGraphic {
public:
    ScreenVideo();
    ~ScreenVideo() override;

    // Starts playing `url` from its beginning; whatever played before stops.
    void play(const std::string& url);
    void stop();
    // The player in use; null before the first play or when the run has none.
    VideoPlayer* player() const { return player_.get(); }
    // The address asked for last; empty once stopped.
    const std::string& url() const { return url_; }

    void onDestroy() override;
    void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) override;

private:
    std::unique_ptr<VideoPlayer> player_;
    std::unique_ptr<VideoTexture> texture_;
    SDL_Renderer* textureRenderer_ = nullptr;
    std::string url_;
};

} // namespace engine

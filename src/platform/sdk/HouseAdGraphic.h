#pragma once

#include "platform/ui/ScreenGraphic.h"

namespace engine {

class AdNetwork;

// The house advert as a screen graphic: the full-screen advert or the banner strip
// that the ad network shows now, drawn over the whole picture by HouseAdPainter.
class HouseAdGraphic : public ScreenGraphic {
public:
    HouseAdGraphic(AdNetwork& network, bool banner) : network_(network), banner_(banner) {}

    void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) override;

private:
    AdNetwork& network_;
    const bool banner_;
};

} // namespace engine

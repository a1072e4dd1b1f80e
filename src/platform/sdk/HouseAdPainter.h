#pragma once

#include "platform/core/Math.h"
#include "platform/render/RenderContext.h"
#include "platform/sdk/AdNetwork.h"

namespace engine {

// Draws the local ad network's house adverts over everything else: a shown
// interstitial or rewarded advert fills the whole picture (a title, its countdown,
// a close button in the top right corner), and a shown banner is a strip across the
// bottom of the picture. The layout is in viewport units (0..1 from the bottom left,
// y up) so that a press is tested against the very button that is drawn.
class HouseAdPainter {
public:
    // Viewport rectangle: left, bottom, width, height.
    struct Area {
        float x = 0, y = 0, w = 0, h = 0;
        bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };

    // The close button, as a square in the top right corner of a picture whose
    // height is `aspect` times its width.
    static Area closeButton(float aspect);
    static Area banner(Advert::Position position);

    // Draws what `screen` shows into the context's picture; nothing when nothing is up.
    static void paint(const RenderContext& context, const AdNetwork::Screen& screen);

    // The texts it shows, as the player reads them.
    static std::string countdownText(const AdNetwork::Screen& screen);
};

} // namespace engine

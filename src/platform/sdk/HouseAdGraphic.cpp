/*
 * Clears the other advert kind's flag in its own copy of the network's screen state, so each
 * graphic paints only its kind.
 */
#include "platform/sdk/HouseAdGraphic.h"

#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/HouseAdPainter.h"

namespace engine {

void HouseAdGraphic::drawScreen(RenderContext& context, const PixelRect&, Color, Vec2) {
    AdNetwork::Screen screen = network_.screen();
    if (banner_)
        screen.showing = false;
    else
        screen.bannerVisible = false;
    HouseAdPainter::paint(context, screen);
}

} // namespace engine

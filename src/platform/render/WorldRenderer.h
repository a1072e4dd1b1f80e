#pragma once

#include "platform/core/Component.h"
#include "platform/render/SortingLayer.h"

namespace engine {

class RenderContext;

// A component that draws in the world, under the camera. The render system draws
// every active, enabled one each frame, by sorting layer, then order in layer, then
// creation order. Drawing runs in the Draw phase, after the late updates and the
// deferred destruction, and only when a target wants the frame (every frame in a
// window; headless, only a screenshot's frame): it reads the scene and must not
// change it, or what the game does would depend on whether it is drawn.
class WorldRenderer : public Component {
public:
    SortingLayer sortingLayer;
    int orderInLayer = 0;

    virtual void drawWorld(RenderContext& context) = 0;
};

} // namespace engine

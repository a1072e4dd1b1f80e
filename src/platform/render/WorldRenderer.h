#pragma once

#include "platform/core/Component.h"
#include "platform/render/SortingLayer.h"

namespace engine {

class RenderContext;

// A component that draws in the world, under the camera. The render system draws
// every active, enabled one each frame, by sorting layer, then order in layer, then
// creation order.
class WorldRenderer : public Component {
public:
    SortingLayer sortingLayer;
    int orderInLayer = 0;

    virtual void drawWorld(RenderContext& context) = 0;
};

} // namespace engine

#pragma once

#include "platform/render/WorldRenderer.h"

namespace engine {

// Draws the particles of the ParticleSystem on its object in the world, in its
// sorting layer and order like any other world renderer.
class ParticleRenderer : public WorldRenderer {
public:
    void drawWorld(RenderContext& context) override;
};

} // namespace engine

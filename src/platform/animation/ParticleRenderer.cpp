/*
 * Draws the particles of the ParticleSystem found on the same object, using that system's own
 * world map.
 */
#include "platform/animation/ParticleRenderer.h"

#include "platform/animation/ParticleSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<ParticleRenderer>("ParticleRenderer")
                            .field("sortingLayer", &WorldRenderer::sortingLayer)
                            .field("orderInLayer", &WorldRenderer::orderInLayer);
} // namespace

void ParticleRenderer::drawWorld(RenderContext& context) {
    // Looked up on each draw, so no pointer can go stale; without a system or particles, nothing
    // is drawn.
    const ParticleSystem* particles = object().getComponent<ParticleSystem>();
    if (!particles || particles->particleCount() == 0) return;
    particles->draw(context, particles->worldMap(context));
}

} // namespace engine

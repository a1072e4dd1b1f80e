/*
 * Draws the particle system found on the same object, looking it up again on every draw so that no
 * pointer is kept. Without a system or live particles it returns before working out the world map.
 */
#include "platform/ParticleRenderer.h"

#include "platform/ComponentRegistry.h"
#include "platform/ParticleSystem.h"
#include "platform/SceneObject.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<ParticleRenderer>("ParticleRenderer")
                            .field("sortingLayer", &WorldRenderer::sortingLayer)
                            .field("orderInLayer", &WorldRenderer::orderInLayer);
} // namespace

void ParticleRenderer::drawWorld(RenderContext& context) {
    const ParticleSystem* particles = object().getComponent<ParticleSystem>();
    if (!particles || particles->particleCount() == 0) return;
    particles->draw(context, particles->worldMap(context));
}

} // namespace engine

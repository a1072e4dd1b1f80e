#pragma once

#include <optional>

#include "platform/animation/ParticleSystem.h"
#include "platform/ui/ScreenGraphic.h"

namespace engine {

class SceneObject;

// Draws the particles of the ParticleSystem on its object on the canvas above it,
// in the canvas's child order like any other screen graphic, scaled with the
// canvas and its element and inside the letterboxed picture. While it is on the
// object the system works in canvas units (see ParticleSystem). Its `color` and
// the tint of the controls above it multiply the particles' colours. Never a press
// target: a burst over a button lets the press through.
class ParticleScreenRenderer : public ScreenGraphic {
public:
    ParticleScreenRenderer() { raycastTarget = false; }

    // The emitter's place on the canvas now, in canvas units (its rectangle's pivot,
    // the middle of its parent's rectangle without one) with the scale of its
    // element; nothing when the object is under no canvas.
    std::optional<ParticleSystem::EmitterFrame> emitterOnCanvas() const;

    void drawScreen(RenderContext& context, const PixelRect& box, Color tint, Vec2 unitPixels) override;

private:
    // The pivot of the object's screen rectangle (0..1 of its box).
    static Vec2 pivotOf(const SceneObject& object);
};

} // namespace engine

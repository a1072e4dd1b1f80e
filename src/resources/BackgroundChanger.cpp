/*
 * Paints the sprite that `bg` refers to in the given colour, and does nothing while that reference
 * is empty.
 */
#include "resources/BackgroundChanger.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace {
const bool registered =
    engine::ComponentRegistry::define<BackgroundChanger>("BackgroundChanger").field("bg", &BackgroundChanger::bg);
}

void BackgroundChanger::ChangeBackground(engine::Color c) {
    if (engine::SpriteRenderer* sprite = bg.get()) sprite->color = c;
}

/*
 * Keeps a reference to one sprite and offers a single call that sets that sprite's colour.
 */
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SpriteRenderer;
}

// Recolours the play field's background.
class BackgroundChanger : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> bg;

    void ChangeBackground(engine::Color c);
};

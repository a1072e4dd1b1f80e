#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace engine {
class SpriteRenderer;
}

// Recolours the play field's background.
class BackgroundChanger : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> bg;

    void ChangeBackground(engine::Color c);
};

#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

// Sits on every bonus egg and puts its parts back as built whenever the egg is
// taken from the pool again.
class IndependentEgg : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> child;
    // Each part's local position as built; empty until the first frame.
    std::optional<std::vector<engine::Vec3>> childLocalPos;

    void onEnable() override;
    void start() override;
};

#pragma once

#include <optional>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {
class PolygonCollider;
class Rigidbody;
class SceneObject;
class SpriteRenderer;
} // namespace engine

// The player's egg as a game piece. Sits on the egg's middle part and reacts to
// the zones it enters: "Respawn" cracks the egg and brings the hand back,
// "Finish" arms the win check, "Pan" holds the win check off while touched.
// Every frame it watches for the armed egg coming to rest and then starts the
// session's win countdown.
class Player : public engine::Component {
public:
    // The egg's main body: its velocity decides whether the egg is at rest.
    engine::Ref<engine::Rigidbody> rb;
    // The egg's parts.
    std::vector<engine::Ref<engine::SceneObject>> child;
    // Each part's local position as built and its body; empty until the first frame.
    std::optional<std::vector<engine::Vec3>> childLocalPos;
    std::optional<std::vector<engine::Ref<engine::Rigidbody>>> rbChild;
    // Renderers that take the egg's colour.
    std::vector<engine::Ref<engine::SpriteRenderer>> eggSprite;
    // [0] the normal colour, [1] the colour on a sticky-wall stage.
    std::vector<engine::Color> eggColor;
    // The colliders DisableCollider switches off.
    std::vector<engine::Ref<engine::PolygonCollider>> polygonCollider;
    // True while the egg touches a zone tagged "Pan".
    bool isOnPan = false;

    // Puts the parts back as built and undoes any freezing.
    void ResetChild();
    // The egg's colour for the stage as decided: eggColor[1] on a sticky-wall stage.
    void ApplyColor();
    void DisableCollider();

    void onEnable() override;
    void start() override;
    void update() override;
    void onTriggerEnter(const engine::ContactEvent& contact) override;
    void onTriggerExit(const engine::ContactEvent& contact) override;

    // Gravity scales the egg gets back when it is shown again.
    static constexpr float kChildGravityScale = 1.8f;
    static constexpr float kBodyGravityScale = 3.0f;
    // Below this speed on both axes the egg is at rest.
    static constexpr float kRestSpeed = 0.008f;

private:
    void Crack();
};

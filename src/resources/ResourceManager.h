#pragma once

#include <array>
#include <deque>
#include <vector>

#include "foundation/Const.h"
#include "foundation/SingletonComponent.h"
#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteAsset.h"

namespace engine {
class Camera;
class Rigidbody;
class SpriteRenderer;
} // namespace engine

class BackgroundChanger;
class Hand;
class HandIndependent;
class Player;

// Every movable piece of the play field that is not part of a stage: the
// player's egg, the pan, the player's hand, the four bonus-stage hands and
// their pool of eggs, the frame, the background and the black-out cover.
// Everything is loaded once at start-up and afterwards only moved, shown and hidden.
class ResourceManager : public SingletonComponent<ResourceManager> {
public:
    ResourceManager();

    // Scene settings.
    engine::Ref<engine::Camera> mainCam;
    int bgColorIndex = 0;
    std::vector<engine::Color> bgColor;
    engine::SpriteAsset openHand;
    engine::SpriteAsset closeHand;
    engine::Ref<engine::SceneObject> gameParent;
    engine::Ref<engine::SceneObject> playerParent;
    engine::Ref<engine::SceneObject> stageParent;
    bool hideParental = false;
    bool hideInGameProcess = false;

    // Filled at start-up.
    engine::Ref<engine::SceneObject> inGameProcess;
    engine::Ref<engine::SceneObject> rawEgg;
    engine::Ref<engine::SceneObject> rawHand;
    std::deque<engine::Ref<engine::SceneObject>> eggQueue;
    std::array<engine::Ref<engine::SceneObject>, Const::MAX_HAND> handIndependent;
    std::array<engine::Ref<HandIndependent>, Const::MAX_HAND> handIndependentData;
    engine::Ref<engine::SceneObject> background;
    engine::Ref<engine::SceneObject> blackout;
    engine::Ref<engine::SceneObject> egg;
    engine::Ref<engine::SceneObject> eggMiddle;
    engine::Ref<engine::SceneObject> pan;
    engine::Ref<engine::SceneObject> hand;
    engine::Ref<engine::SceneObject> rink;
    engine::Ref<engine::Rigidbody> playerBody;
    engine::Ref<Hand> handProp;
    engine::Ref<Player> player;
    engine::Ref<engine::SpriteRenderer> r;
    engine::Ref<BackgroundChanger> bgChanger;

    engine::Routine Preload();
    engine::Routine Init();

    // Puts the egg into the player's hand and shows it; null without a hand.
    engine::SceneObject* SpawnPlayer();
    void DespawnPlayer();
    engine::SceneObject* SpawnPan(engine::Vec2 pos, float rot = 0.0f);
    void DespawnPan();
    // The player's hand at `pos`, closed.
    engine::SceneObject* SpawnHand(engine::Vec2 pos, float rot = 0.0f);
    void DespawnHand();
    // A bonus egg from the pool (a new one when every pooled egg is in use).
    engine::SceneObject* SpawnEgg(engine::Vec2 pos, float rot = 0.0f);
    void DespawnEgg();
    // The independent hand of lane `id` (1..4) runs from `pos` to `end`; null when the lane is busy.
    engine::SceneObject* SpawnHand(int id, engine::Vec2 pos, engine::Vec2 end);
    void DespawnIndependentHand();
    void ChangeBackground();

    // The camera's half-height that makes a frame `frameWidth` wide fill a screen's width.
    static float HalfHeightFor(float frameWidth, float screenWidth, float screenHeight);

private:
    float eggScale() const;
};

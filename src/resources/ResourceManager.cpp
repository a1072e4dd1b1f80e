/*
 * Loads the lasting pieces of the play field one after another and keeps references to them; the
 * spawn and despawn calls then place, show and hide these same objects. Preload must have finished
 * before play, as a piece that is not there makes its spawn call return null. Bonus eggs are the
 * exception to the fixed set: they circulate through `eggQueue`, which grows when its front egg is
 * still in use. The player's hand has to be placed before the egg, whose position is taken from
 * it.
 */
#include "resources/ResourceManager.h"

#include <cmath>

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "foundation/PreLoader.h"
#include "foundation/QAV.h"
#include "platform/animation/Tweens.h"
#include "platform/assets/Template.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Hand.h"
#include "playfield/HandIndependent.h"
#include "playfield/Player.h"
#include "resources/BackgroundChanger.h"
#include "resources/IPooledObject.h"

namespace {
const bool registered = engine::ComponentRegistry::define<ResourceManager>("ResourceManager")
                            .field("mainCam", &ResourceManager::mainCam)
                            .field("bgColor", &ResourceManager::bgColor)
                            .field("openHand", &ResourceManager::openHand)
                            .field("closeHand", &ResourceManager::closeHand)
                            .field("gameParent", &ResourceManager::gameParent)
                            .field("playerParent", &ResourceManager::playerParent)
                            .field("stageParent", &ResourceManager::stageParent)
                            .field("hideParental", &ResourceManager::hideParental)
                            .field("hideInGameProcess", &ResourceManager::hideInGameProcess);

engine::Ref<engine::SceneObject> refOf(engine::SceneObject* o) {
    return o ? o->ref() : engine::Ref<engine::SceneObject>();
}

// The `template` keyword is required because `c` has a dependent type; without it the `<` would be
// read as a comparison. Null becomes an empty reference, as in refOf.
template <class C>
engine::Ref<C> componentRef(C* c) {
    return c ? c->template ref<C>() : engine::Ref<C>();
}

// The width of the box that holds the sprite as it is drawn (turned with its object).
float boundsWidth(const engine::SpriteRenderer& sprite) {
    const engine::Vec2 size = sprite.worldSize();
    // Degrees become radians for the cosine and sine. A 4 by 2 sprite turned 90 degrees has a box
    // about 2 wide, as only its height still counts; the absolute values keep both shares positive
    // at any angle.
    const float radians = sprite.object().rotation() * 3.14159265358979f / 180.0f;
    return std::abs(size.x * std::cos(radians)) + std::abs(size.y * std::sin(radians));
}

void place(engine::SceneObject& object, engine::Vec2 pos, float rot) {
    object.setPosition(engine::Vec3{pos.x, pos.y, 0.0f});
    object.setRotation(rot);
}
} // namespace

ResourceManager::ResourceManager() : bgColor(Const::MAX_BG_COLOR) {}

// A frame 9 wide on a 1080 by 1920 screen needs a view 16 high, so the result is 8. `screenWidth`
// must not be zero.
float ResourceManager::HalfHeightFor(float frameWidth, float screenWidth, float screenHeight) {
    return frameWidth * screenHeight / screenWidth * 0.5f;
}

// Read anew at each spawn, so a change of `giantEgg` shows on the next egg placed and not on those
// already out. Without a game manager the normal 3 applies.
float ResourceManager::eggScale() const {
    GameManager* gm = GameManager::Instance();
    return gm && gm->giantEgg ? 7.0f : 3.0f;
}

engine::Routine ResourceManager::Init() {
    co_await engine::nextPhysicsStep();
    engine::SceneObject* process = engine().scene().createObject("InGameProcess");
    inGameProcess = process->ref();
    process->setParent(gameParent.get(), true);
    if (hideInGameProcess) process->setHiddenInHierarchy(true);
    if (hideParental && gameParent) gameParent->setHiddenInHierarchy(true);
}

engine::Routine ResourceManager::Preload() {
    using Quillmoss::PreLoader;
    co_await Init();

    co_await PreLoader::LoadRaw(Const::PLAYER_PATH + "RawEgg", [this](engine::SceneObject* t) { rawEgg = refOf(t); });
    if (rawEgg) {
        // One hidden copy seeds the pool, so the first SpawnEgg call can reuse it instead of
        // copying.
        engine::SceneObject* first = engine::Template::copy(*rawEgg, playerParent.get(), true);
        first->setActive(false);
        eggQueue.push_back(first->ref());
    }

    co_await PreLoader::LoadRaw(Const::RESOURCES_PATH + "HandIndependent",
                                [this](engine::SceneObject* t) { rawHand = refOf(t); });
    // If the template did not load, the lanes stay empty and SpawnHand for a lane returns null.
    for (int i = 0; i < Const::MAX_HAND && rawHand; ++i) {
        engine::SceneObject* copy = engine::Template::copy(*rawHand, playerParent.get(), true);
        handIndependent[i] = copy->ref();
        handIndependentData[i] = componentRef(copy->getComponent<HandIndependent>());
        copy->setActive(false);
    }

    co_await PreLoader::Load(
        Const::PLAYER_PATH + "Egg", [this](engine::SceneObject* o) { egg = refOf(o); }, false);
    if (egg) {
        egg->setParent(playerParent.get(), true);
        playerBody = componentRef(egg->getComponent<engine::Rigidbody>());
        // The Player component is looked up from the egg's child at index 2, so reordering the
        // children of the egg template would break this lookup.
        eggMiddle = refOf(egg->child(2));
        player = componentRef(PreLoader::Get<Player>(eggMiddle.get()));
    }

    co_await PreLoader::Load(
        Const::PLAYER_PATH + "Pan", [this](engine::SceneObject* o) { pan = refOf(o); }, false);
    if (pan) pan->setParent(playerParent.get(), true);

    co_await PreLoader::Load(
        Const::RESOURCES_PATH + "HandP", [this](engine::SceneObject* o) { hand = refOf(o); }, false);
    handProp = componentRef(PreLoader::Get<Hand>(hand.get()));

    co_await PreLoader::Load(
        Const::RESOURCES_PATH + "Rink", [this](engine::SceneObject* o) { rink = refOf(o); }, true);
    r = componentRef(PreLoader::Get<engine::SpriteRenderer>(rink.get()));
    if (r && mainCam) {
        // The view is sized from the frame's drawn width, so the frame must be loaded before this
        // point; without it or a camera the size stays as it was.
        mainCam->orthographicSize = HalfHeightFor(boundsWidth(*r), mainCam->screenWidth(), mainCam->screenHeight());
    }

    co_await PreLoader::Load(
        Const::RESOURCES_PATH + "Background", [this](engine::SceneObject* o) { background = refOf(o); }, true);
    if (background && mainCam) background->setParent(&mainCam->object(), true);

    co_await PreLoader::Load(
        Const::RESOURCES_PATH + "BlackOut", [this](engine::SceneObject* o) { blackout = refOf(o); }, false);
    if (blackout && mainCam) blackout->setParent(&mainCam->object(), true);
    bgChanger = componentRef(PreLoader::Get<BackgroundChanger>(background.get()));
    co_await engine::nextPhysicsStep();

    QAV::Log("Preload Done");
}

engine::SceneObject* ResourceManager::SpawnPlayer() {
    Hand* held = handProp.get();
    if (!hand || !held) {
        QAV::LogError("Hand is null!!");
        return nullptr;
    }
    engine::SceneObject* eggObject = egg.get();
    if (!eggObject) return nullptr;
    // The hand's own position stands in when it has no spawn point. Call the player's SpawnHand
    // first: it moves the hand, and it also sets the closed sprite, which would undo the open one
    // set below.
    const engine::Vec3 at = held->eggSpawn ? held->eggSpawn->position() : hand->position();
    eggObject->setPosition(at);
    eggObject->setRotation(0.0f);
    if (held->spriteRend) held->spriteRend->sprite = openHand;
    StageManager::Instance()->RefreshMagnet();
    const float s = eggScale();
    eggObject->setLocalScale(engine::Vec3{s, s, s});
    eggObject->setActive(true);
    return eggObject;
}

void ResourceManager::DespawnPlayer() {
    if (egg) egg->setActive(false);
}

engine::SceneObject* ResourceManager::SpawnPan(engine::Vec2 pos, float rot) {
    if (!pan) return nullptr;
    place(*pan, pos, rot);
    pan->setActive(true);
    return pan.get();
}

void ResourceManager::DespawnPan() {
    if (pan) pan->setActive(false);
}

engine::SceneObject* ResourceManager::SpawnHand(engine::Vec2 pos, float rot) {
    if (!hand) return nullptr;
    place(*hand, pos, rot);
    if (Hand* held = handProp.get(); held && held->spriteRend) held->spriteRend->sprite = closeHand;
    hand->setActive(true);
    return hand.get();
}

void ResourceManager::DespawnHand() {
    if (hand) hand->setActive(false);
}

engine::SceneObject* ResourceManager::SpawnEgg(engine::Vec2 pos, float rot) {
    if (!rawEgg) return nullptr;
    // References to destroyed eggs are dropped from the front first. Only the front egg is then
    // tested: while it is shown, a new copy is made, even if an egg further back is hidden. With A
    // shown, a call makes B and leaves A, B; once A is hidden, the next call reuses it and leaves
    // B, A.
    engine::SceneObject* chosen = nullptr;
    while (!eggQueue.empty() && !eggQueue.front()) eggQueue.pop_front();
    if (eggQueue.empty() || eggQueue.front()->activeSelf()) {
        chosen = engine::Template::copy(*rawEgg, playerParent.get(), true);
    } else {
        chosen = eggQueue.front().get();
        eggQueue.pop_front();
    }
    place(*chosen, pos, rot);
    const float s = eggScale();
    chosen->setLocalScale(engine::Vec3{s, s, s});
    chosen->setActive(true);
    eggQueue.push_back(chosen->ref());
    // The hooks run last, when the egg is already placed, scaled, active and back in the queue.
    for (const auto& c : chosen->components()) {
        if (auto* hook = dynamic_cast<IPooledObject*>(c.get())) hook->OnObjectSpawn();
    }
    return chosen;
}

void ResourceManager::DespawnEgg() {
    // The count is taken beforehand because every egg is put back at the end; after `n` turns the
    // queue has its old order again.
    const std::size_t n = eggQueue.size();
    for (std::size_t i = 0; i < n; ++i) {
        engine::Ref<engine::SceneObject> front = eggQueue.front();
        eggQueue.pop_front();
        if (front) front->setActive(false);
        eggQueue.push_back(front);
    }
}

engine::SceneObject* ResourceManager::SpawnHand(int id, engine::Vec2 pos, engine::Vec2 end) {
    const int index = id - 1;
    // Lane ids count from 1, so id 1 uses slot 0. The checked `at` throws for an id out of range,
    // which also covers the plain indexing of `handIndependentData` below.
    engine::SceneObject* lane = handIndependent.at(index).get();
    if (!lane || lane->activeInHierarchy()) return nullptr;
    lane->setPosition(engine::Vec3{pos.x, pos.y, 0.0f});
    lane->setRotation(0.0f);
    HandIndependent* data = handIndependentData[index].get();
    if (data && data->spriteRend) data->spriteRend->sprite = closeHand;
    lane->setActive(true);
    if (data) data->Spawn(engine::Vec3{end.x, end.y, 0.0f}, engine::Vec3{pos.x, pos.y, 0.0f});
    return lane;
}

void ResourceManager::DespawnIndependentHand() {
    for (const auto& lane : handIndependent) {
        if (!lane) continue;
        // Running tweens are ended before the lane is hidden, so that none goes on moving a hand
        // that has been put away.
        engine::Tweens::kill(lane.get());
        lane->setActive(false);
    }
}

void ResourceManager::ChangeBackground() {
    const int index = engine().random().range(0, Const::MAX_BG_COLOR);
    // The index is remembered even when `bgColor` is too short for it; in that case the background
    // keeps its colour.
    bgColorIndex = index;
    if (bgChanger && index < static_cast<int>(bgColor.size())) bgChanger->ChangeBackground(bgColor[index]);
}

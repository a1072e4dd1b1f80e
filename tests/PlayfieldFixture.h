#pragma once

// A small play field built in code: the managers with just the fields the
// play-field components reach, a stage with its hand points, the player's hand
// and a three-part egg, all on a real physics world.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTestSupport.h"
#include "flow/GameManager.h"
#include "flow/SaveData.h"
#include "flow/StageData.h"
#include "flow/StageManager.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "playfield/Hand.h"
#include "playfield/Player.h"
#include "resources/ResourceManager.h"
#include "resources/VibrateController.h"
#include "screens/UIGameplay.h"
#include "screens/UIManager.h"

namespace testsupport {

class PlayfieldTest : public EngineTest {
protected:
    struct TraceLine {
        std::string kind;
        nlohmann::json fields;
    };

    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    engine::PhysicsWorld physics{engine};
    std::vector<TraceLine> trace;

    GameManager* gm = nullptr;
    StageManager* sm = nullptr;
    ResourceManager* rm = nullptr;
    UIManager* ui = nullptr;
    UIGameplay* gameplay = nullptr;
    StageData* stageData = nullptr;
    engine::Camera* camera = nullptr;

    Hand* hand = nullptr;
    engine::SceneObject* handObject = nullptr;
    engine::SceneObject* flashlight = nullptr;
    engine::SceneObject* egg = nullptr;
    engine::SceneObject* eggMiddle = nullptr;
    Player* player = nullptr;

    static constexpr engine::Vec2 kStartPoint{-4.0f, 3.0f};
    static constexpr engine::Vec2 kEndPoint{0.0f, 3.0f};

    void SetUp() override {
        engine::setSettings(store.get());
        engine.setTraceWriter([this](std::string_view kind, const nlohmann::json& fields) {
            trace.push_back({std::string(kind), fields});
        });

        engine::SceneObject* camObject = scene().createObject("Main Camera");
        camObject->setPosition({0, 0, -10});
        camera = camObject->addComponent<engine::Camera>();

        // The screen manager is present for its state and its gameplay screen;
        // its start-up chain is not part of these tests and never runs.
        engine::SceneObject* uiObject = scene().createObject("UIManager");
        ui = uiObject->addComponent<UIManager>();
        ui->setEnabled(false);
        engine::SceneObject* screen = scene().createObject("Gameplay", uiObject);
        gameplay = screen->addComponent<UIGameplay>();
        engine::SceneObject* badge = scene().createObject("Combo", screen);
        engine::SceneObject* label = scene().createObject("ComboText", badge);
        gameplay->combo = badge->ref();
        gameplay->comboText = label->addComponent<engine::ScreenText>()->ref<engine::ScreenText>();
        badge->setActive(false);
        ui->uiGameplay = gameplay->ref<UIGameplay>();

        engine::SceneObject* gmObject = scene().createObject("GameManager");
        gm = gmObject->addComponent<GameManager>();
        gm->saveData = gmObject->addComponent<SaveData>()->ref<SaveData>();
        gm->vibration = gmObject->addComponent<VibrateController>()->ref<VibrateController>();

        sm = scene().createObject("StageManager")->addComponent<StageManager>();
        engine::SceneObject* stage = scene().createObject("Stage1");
        stageData = stage->addComponent<StageData>();
        engine::SceneObject* start = scene().createObject("StartPoint", stage);
        start->setPosition(kStartPoint);
        engine::SceneObject* end = scene().createObject("EndPoint", stage);
        end->setPosition(kEndPoint);
        stageData->startPoint = start->ref();
        stageData->endPoint = end->ref();
        sm->stage[0] = stage->ref();
        sm->stageData[0] = stageData->ref<StageData>();
        sm->currentStage = 0;

        rm = scene().createObject("ResourceManager")->addComponent<ResourceManager>();
        buildHand();
        buildEgg();
    }

    void TearDown() override {
        engine.setTraceWriter({});
        engine::setSettings(nullptr);
    }

    // The player's hand: a sprite with an egg point below it and a flashlight.
    void buildHand() {
        handObject = scene().createObject("HandP");
        hand = handObject->addComponent<Hand>();
        hand->spriteRend = handObject->addComponent<engine::SpriteRenderer>()->ref<engine::SpriteRenderer>();
        engine::SceneObject* eggSpawn = scene().createObject("EggSpawn", handObject);
        eggSpawn->setLocalPosition({0.0f, -0.6f, 0.0f});
        engine::SceneObject* particleSpawn = scene().createObject("ParticleSpawn", handObject);
        flashlight = scene().createObject("Flashlight", handObject);
        hand->eggSpawn = eggSpawn->ref();
        hand->particleSpawn = particleSpawn->ref();
        hand->flashlight = flashlight->ref();
        handObject->setActive(false);
        rm->hand = handObject->ref();
        rm->handProp = hand->ref<Hand>();
    }

    // The egg: two small side parts hinged to the middle, which carries Player.
    // Every part has its own body and a collider tagged "Player".
    void buildEgg() {
        egg = scene().createObject("Egg");
        egg->setActive(false);
        auto part = [&](const char* name, engine::Vec2 at, float radius) {
            engine::SceneObject* p = scene().createObject(name, egg);
            p->setTag("Player");
            p->setLocalPosition(at);
            p->addComponent<engine::Rigidbody>()->setGravityScale(Player::kChildGravityScale);
            p->addComponent<engine::CircleCollider>(radius);
            return p;
        };
        engine::SceneObject* left = part("Left", {-0.12f, 0.0f}, 0.05f);
        engine::SceneObject* right = part("Right", {0.12f, 0.0f}, 0.05f);
        eggMiddle = part("Middle", {0.0f, 0.0f}, 0.1f);
        auto* middleBody = eggMiddle->getComponent<engine::Rigidbody>();
        for (engine::SceneObject* side : {left, right}) {
            auto* joint = side->addComponent<engine::HingeJoint>();
            joint->setConnectedBody(middleBody->ref<engine::Rigidbody>());
        }
        player = eggMiddle->addComponent<Player>();
        player->rb = middleBody->ref<engine::Rigidbody>();
        player->child = {left->ref(), right->ref(), eggMiddle->ref()};
        player->eggSprite = {eggMiddle->addComponent<engine::SpriteRenderer>()->ref<engine::SpriteRenderer>()};
        player->eggColor = {engine::Color::white(), engine::Color{0.6f, 0.8f, 1.0f, 1.0f}};

        rm->egg = egg->ref();
        rm->eggMiddle = eggMiddle->ref();
        rm->player = player->ref<Player>();
        rm->playerBody = middleBody->ref<engine::Rigidbody>();
    }

    engine::Rigidbody* eggBody() const { return player->rb.get(); }

    // A copy of the egg as the game ships it (six parts, each a body of its own
    // with a collider tagged "Player"), shown at `at`; null if it cannot be read.
    engine::SceneObject* shippedEgg(engine::Vec2 at) {
        if (!assets) assets = std::make_unique<engine::ResourceStore>(engine, SUNNYSIDE_SOURCE_ASSETS);
        engine::Template* stored = assets->findTemplate("Prefabs/Players/Egg");
        if (!stored) return nullptr;
        engine::SceneObject* copy = engine::Template::copy(stored->root());
        copy->setPosition({at.x, at.y, 0});
        copy->setActive(true);
        return copy;
    }
    std::unique_ptr<engine::ResourceStore> assets;

    // A static zone that reports triggers.
    engine::SceneObject* zone(const std::string& tag, engine::Vec2 center, engine::Vec2 size) {
        engine::SceneObject* z = scene().createObject(tag + "Zone");
        z->setTag(tag);
        z->setPosition(center);
        z->addComponent<engine::BoxCollider>(size)->setTrigger(true);
        return z;
    }
    // Static ground.
    engine::SceneObject* solid(const std::string& name, engine::Vec2 center, engine::Vec2 size) {
        engine::SceneObject* s = scene().createObject(name);
        s->setPosition(center);
        s->addComponent<engine::BoxCollider>(size);
        return s;
    }

    void runSeconds(float seconds) { runFrames(static_cast<int>(seconds * 30.0f + 0.5f)); }

    // Runs frames until `done` holds, at most `limit` seconds; returns the seconds it took, or -1.
    template <class Pred>
    float runUntil(Pred done, float limit) {
        const int frames = static_cast<int>(limit * 30.0f);
        for (int i = 1; i <= frames; ++i) {
            runFrames(1);
            if (done()) return static_cast<float>(i) / 30.0f;
        }
        return -1.0f;
    }

    // The hand brought in at the stage's start point and waiting at its stop.
    void handWaiting() {
        sm->RespawnPlayer(sm->currentStage);
        ASSERT_GT(runUntil([&] { return hand->isFinished; }, 2.0f), 0.0f) << "the hand never arrived";
    }
    // The hand drops the egg, as a held press does.
    void dropEgg() {
        handWaiting();
        hand->SpawnEgg();
    }

    // Presses on the screen at viewport coordinates (0..1, y up).
    void pointerDown(float vx, float vy) {
        engine::Input& in = engine.system<engine::Input>();
        in.pushPointerDown(vx * static_cast<float>(in.screenWidth()), vy * static_cast<float>(in.screenHeight()));
    }
    void pointerUp() { engine.system<engine::Input>().pushPointerUp(); }

    int traceCount(const std::string& kind, const std::string& key, const nlohmann::json& value) const {
        int n = 0;
        for (const auto& line : trace) {
            if (line.kind == kind && line.fields.contains(key) && line.fields[key] == value) ++n;
        }
        return n;
    }
};

} // namespace testsupport

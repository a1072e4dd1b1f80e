#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace testsupport {

// One frame of exactly one physics step.
constexpr engine::Ticks kStepFrame = engine::kPhysicsStepTicks;

// An engine with a physics world and helpers to build small scenes.
class PhysicsTest : public EngineTest {
public:
    engine::PhysicsWorld physics{engine};

    void steps(int n) { runFrames(n, kStepFrame); }

    engine::SceneObject* object(const std::string& name, engine::Vec2 position, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = scene().createObject(name, parent);
        o->setPosition({position.x, position.y, 0});
        return o;
    }
    // A static box of scenery (no body of its own).
    engine::SceneObject* wall(const std::string& name, engine::Vec2 position, engine::Vec2 size, bool trigger = false) {
        engine::SceneObject* o = object(name, position);
        auto* box = o->addComponent<engine::BoxCollider>(size);
        box->setTrigger(trigger);
        return o;
    }
    // A dynamic ball of the given radius.
    engine::SceneObject* ball(const std::string& name, engine::Vec2 position, float radius = 0.25f,
                              engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = object(name, position, parent);
        o->addComponent<engine::Rigidbody>();
        o->addComponent<engine::CircleCollider>(radius);
        return o;
    }
    static engine::Rigidbody& body(engine::SceneObject* o) { return *o->getComponent<engine::Rigidbody>(); }
};

// Writes every trigger and collision event its object receives as
// "<object>:<kind>:<other object>" and lets a test act on it.
class ContactRecorder : public engine::Component {
public:
    ContactRecorder(std::vector<std::string>* journal) : journal_(journal) {}

    void onTriggerEnter(const engine::ContactEvent& e) override { note("trigger-enter", e); }
    void onTriggerExit(const engine::ContactEvent& e) override { note("trigger-exit", e); }
    void onCollisionEnter(const engine::ContactEvent& e) override { note("collision-enter", e); }
    void onCollisionExit(const engine::ContactEvent& e) override { note("collision-exit", e); }

    std::function<void(const std::string& kind, const engine::ContactEvent&)> onEvent;
    std::vector<engine::ContactEvent> events;

private:
    void note(const char* kind, const engine::ContactEvent& e) {
        const engine::SceneObject* other = e.otherObject.get();
        journal_->push_back(object().name() + ":" + kind + ":" + (other ? other->name() : "?"));
        events.push_back(e);
        if (onEvent) onEvent(kind, e);
    }
    std::vector<std::string>* journal_;
};

} // namespace testsupport

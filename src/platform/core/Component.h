#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {

class Engine;
class Scene;
class SceneObject;
struct Color;
struct ContactEvent;
struct RoutineState;

// Base of every behaviour attached to a scene object. The engine calls the
// lifecycle steps in a fixed order: awake and on-enable at once inside the call
// that causes them, start at the beginning of the first frame after the
// component was enabled, then the per-frame and per-step updates while the
// component is enabled on an active object.
//
// Threads. Components belong to the engine's main thread: every step and event
// below is called on it, and the scene may be touched only from it. An outside
// service that answers on a thread of its own (an advert network's events) may
// only set flags that the component reads in a later update.
//
// Lifetime. A component is owned by its object. A Component* (from addComponent,
// getComponent, Scene::findFirst and friends) stays valid until the component is
// freed, which happens only when it or its object is destroyed: Scene::destroy
// marks nothing at once, and at the end of the frame's late updates (frame step 6)
// on-disable and on-destroy run, isDestroyed() turns true and the memory goes. So
// a pointer taken during a frame is good at least until that frame's late updates
// are over; a destroy asked for during drawing or between frames takes effect at
// the end of the next frame. Engine::shutdown frees everything at once. To keep a
// component across frames hold a Ref (ref<T>()), which reads null once it is gone.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    // Takes effect at once, inside the call: disabling runs on-disable and the
    // updates stop (its routines go on: only deactivating the object or destroying
    // the component ends them; physics events still reach it, see below); enabling
    // runs on-enable, and a component that never started starts at the beginning
    // of the next frame.
    void setEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    bool hasStarted() const { return started_; }
    std::uint64_t creationOrder() const { return order_; }

    // Starts a routine owned by this component; its first step runs at once, inside
    // this call. It ends when its object is deactivated, the component destroyed,
    // or the component stops it, and is never resumed after that. On an inactive
    // object nothing starts (an error is logged).
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();
    std::size_t routineCount() const { return routines_.size() - endedRoutines_; }

    template <class T = Component>
    Ref<T> ref() {
        return Ref<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this())), static_cast<T*>(this));
    }

    // Lifecycle steps; override what the component needs.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // The per-frame steps a class overrides, as bits (FixedUpdate, Update,
    // LateUpdate): the frame loop calls only the components whose class has the
    // step. Known from the class when it is made by addComponent or by a registered
    // type; a component made any other way counts as having all three.
    enum FrameStep : std::uint8_t { FixedUpdate = 1, Update = 2, LateUpdate = 4, AllFrameSteps = 7 };
    std::uint8_t frameSteps() const { return frameSteps_; }
    template <class T>
    static constexpr std::uint8_t frameStepsOf() {
        static_assert(std::is_base_of_v<Component, T>);
        // A step the class cannot name from outside is taken as its own.
        std::uint8_t steps = 0;
        if constexpr (!requires { &T::fixedUpdate; }) {
            steps |= FixedUpdate;
        } else if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) {
            steps |= FixedUpdate;
        }
        if constexpr (!requires { &T::update; }) {
            steps |= Update;
        } else if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) {
            steps |= Update;
        }
        if constexpr (!requires { &T::lateUpdate; }) {
            steps |= LateUpdate;
        } else if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) {
            steps |= LateUpdate;
        }
        return steps;
    }
    // For makers of components that know their class (addComponent, registered types).
    void setFrameSteps(std::uint8_t steps) { frameSteps_ = steps; }

    // Physics events, delivered after the physics step returns (never inside the
    // simulation's own step), on the main thread, to every component of the object
    // that is not destroyed, enabled or not. A handler may do anything a
    // frame update may: move, make, activate, deactivate or destroy objects and
    // bodies. Placement changes reach the simulation at the next step; exits that a
    // deactivation causes are delivered after this handler returns, within the same
    // delivery. The event names its colliders by Ref: the other side may be gone.
    virtual void onTriggerEnter(const ContactEvent&) {}
    virtual void onTriggerExit(const ContactEvent&) {}
    virtual void onCollisionEnter(const ContactEvent&) {}
    virtual void onCollisionExit(const ContactEvent&) {}
    // The primary pointer went down over one of this object's colliders.
    virtual void onTap() {}

    // The colour a renderer tints what it draws with, for animations that tint or fade
    // an object; null for components that draw nothing.
    virtual Color* tint() { return nullptr; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    friend class RoutineScheduler;

    void runAwake();
    void runEnable();
    void runDisable();

    SceneObject* object_ = nullptr;
    std::uint64_t order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false; // on-enable ran and on-disable has not run since
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool pendingBatch_ = false; // attached inside an open batch, not woken yet
    std::uint8_t frameSteps_ = AllFrameSteps;
    // In the order they started; an ended one leaves an empty place (counted in
    // endedRoutines_) until the list is closed up, so ending one costs no search.
    std::vector<RoutinePtr> routines_;
    std::size_t endedRoutines_ = 0;
};

} // namespace engine

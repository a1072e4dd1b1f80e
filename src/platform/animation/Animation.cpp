/*
 * Plays keyframed states on an object. play() picks a state, resolves its track paths to objects
 * and sets the pose for time 0; the animation system then calls advance(), which moves the clock,
 * applies the tracks and fires the events passed. An event can call play() or stop(), or destroy
 * the component, in the middle of a step. playCount_ therefore numbers the passes, and code that
 * has fired events compares it before it writes any more state.
 */
#include "platform/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Color.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {

const bool registered = ComponentRegistry::define<Animation>("Animation")
                            .field("states", &Animation::states)
                            .field("autoPlay", &Animation::autoPlay)
                            .field("speed", &Animation::speed)
                            .field("realTime", &Animation::realTime);

std::string describe(const SceneObject& o) { return "\"" + o.name() + "\""; }

// The tint of every renderer on `o` that has one.
template <class F>
void forEachTint(SceneObject& o, F&& f) {
    for (const auto& c : o.components()) {
        if (c->isDestroyed()) continue;
        if (Color* tint = c->tint()) f(*tint);
    }
}

// The same for `o` and every object below it.
template <class F>
void forEachTintBelow(SceneObject& o, F&& f) {
    forEachTint(o, f);
    for (const auto& child : o.children()) forEachTintBelow(*child, f);
}

} // namespace

void Animation::awake() {
    // In a dormant scene the component does not enlist here, so the system does not advance it.
    if (!scene().dormant()) engine().system<AnimationSystem>().enlist(*this);
}

void Animation::onEnable() {
    if (!autoPlay.empty()) play(autoPlay);
}

const AnimationState* Animation::find(std::string_view stateName) const {
    for (const AnimationState& s : states) {
        if (s.name == stateName) return &s;
    }
    return nullptr;
}

SceneObject* Animation::target(const std::string& path) const {
    if (path.empty() || path == ".") return &object();
    return object().find(path);
}

bool Animation::play(std::string_view stateName) {
    const AnimationState* state = find(stateName);
    if (!state) {
        Log::warning("Animation on " + describe(object()) + " has no state \"" + std::string(stateName) + "\"");
        return false;
    }
    current_ = state->name;
    // An index stays usable when the public states list reallocates, where a pointer would not;
    // advance() checks it against the current size.
    stateIndex_ = static_cast<std::size_t>(state - states.data());
    time_ = 0;
    // Starting below 0 lets an event at time 0 pass the exclusive lower bound in fire().
    firedUpTo_ = -1;
    playing_ = true;
    // Tells an advance() or fire() still on the stack that its pass is over, even when the same
    // state was restarted.
    ++playCount_;
    trackTargets_.clear();
    for (const auto& track : state->tracks) {
        SceneObject* o = target(track.path);
        if (!o) {
            Log::warning("Animation state \"" + state->name + "\" on " + describe(object()) + ": no object \"" +
                         track.path + "\"");
        }
        // An empty ref keeps this list parallel to the state's tracks, as apply() pairs the two by
        // index.
        trackTargets_.push_back(o ? o->ref() : Ref<SceneObject>{});
    }
    apply(*state, 0);
    return true;
}

void Animation::stop() { playing_ = false; }

void Animation::advance(float gameDt, float realDt) {
    if (!playing_ || stateIndex_ >= states.size()) return;
    const AnimationState* state = &states[stateIndex_];
    const double step = static_cast<double>(realTime ? realDt : gameDt) * speed;
    // Without a forward step there is nothing to do, except on the first advance of a pass, which
    // goes on so that events at time 0 fire.
    if (step <= 0 && firedUpTo_ >= 0) return;
    const std::uint64_t pass = playCount_;
    double to = time_ + std::max(0.0, step);
    const double length = state->length;

    if (state->loop && length > 0) {
        // Cross the end at most once per frame; the rest of a long step carries on in the next cycle.
        if (to >= length) {
            // The old cycle's events go first. With length 1, time 0.9 and a step of 0.3, events
            // in (0.9, 1] fire, `to` wraps from 1.2 to 0.2, and firing restarts at -1 so that
            // events at 0 belong to the new cycle.
            if (!fire(*state, firedUpTo_, length) || pass != playCount_) return;
            to = std::fmod(to - length, length);
            firedUpTo_ = -1;
        }
        time_ = to;
        apply(*state, static_cast<float>(time_));
        // When fire() returns false the mark stays untouched, because a play() from an event has
        // already reset it for its own pass.
        if (fire(*state, firedUpTo_, time_) && pass == playCount_) firedUpTo_ = time_;
        return;
    }

    // With length 1, a `to` of 0.999995 already counts as the end, and the pose is then taken at
    // exactly 1.
    const bool ends = to + kEndTolerance >= length;
    time_ = ends ? length : to;
    apply(*state, static_cast<float>(time_));
    const double limit = ends ? length + kEndTolerance : time_;
    if (!fire(*state, firedUpTo_, limit) || pass != playCount_) return;
    firedUpTo_ = limit;
    // Cleared only after firing: fire() stops once playing_ is false, so clearing it earlier would
    // drop all but the first of several events at the end.
    if (ends) playing_ = false;
}

bool Animation::fire(const AnimationState& state, double from, double to) {
    // Most frames pass no event: nothing to copy.
    if (std::none_of(state.events.begin(), state.events.end(),
                     [from, to](const AnimationState::Event& e) { return !(e.time <= from || e.time > to); }))
        return true;
    const std::uint64_t pass = playCount_;
    // Events copy what they need: an event may change the states list or the object.
    const std::vector<AnimationState::Event> events = state.events;
    for (const auto& e : events) {
        if (e.time <= from || e.time > to) continue;
        fireEvent(e);
        if (pass != playCount_ || isDestroyed() || !playing_) return false;
    }
    return true;
}

void Animation::fireEvent(const AnimationState::Event& event) {
    SceneObject* o = target(event.path);
    if (!o) {
        Log::warning("Animation event \"" + event.operation + "\" on " + describe(object()) + ": no object \"" +
                     event.path + "\"");
        return;
    }
    for (const auto& c : o->components()) {
        if (c->isDestroyed()) continue;
        if (!event.component.empty() && registeredNameOf(*c) != event.component) continue;
        const ComponentType* type = ComponentRegistry::typeOf(*c);
        if (!type || !type->operation(event.operation)) continue;
        Component* raw = c.get();
        runGuarded("animation event " + event.operation, [&] { ComponentRegistry::invoke(*raw, event.operation); });
        // One call per event. Leaving here also keeps the loop from going on over components that
        // the operation may have changed.
        return;
    }
    Log::warning("Animation event on " + describe(*o) + ": no component " +
                 (event.component.empty() ? std::string() : "\"" + event.component + "\" ") + "with operation \"" +
                 event.operation + "\"");
}

void Animation::apply(const AnimationState& state, float time) {
    // The states list can be edited after play(), so the shorter of the two lists sets how many
    // tracks are applied.
    for (std::size_t i = 0; i < state.tracks.size() && i < trackTargets_.size(); ++i) {
        SceneObject* o = trackTargets_[i].get();
        // Targets are those found by play(); one destroyed since then is skipped.
        if (!o || o->isDestroyed()) continue;
        const AnimationState::Track& track = state.tracks[i];
        const AnimationState::Key k = AnimationState::sample(track, time);
        switch (track.property) {
            case AnimationState::Property::Position: o->setLocalPosition(k.vector); break;
            case AnimationState::Property::Rotation: o->setLocalRotation(k.vector.x); break;
            case AnimationState::Property::Scale: o->setLocalScale(k.vector); break;
            case AnimationState::Property::Color: forEachTint(*o, [&](Color& c) { c = k.color; }); break;
            // A color track writes alpha too, and tracks run in list order, so whichever of a
            // color and an alpha track comes later decides the alpha of a renderer they share.
            case AnimationState::Property::Alpha: forEachTintBelow(*o, [&](Color& c) { c.a = k.vector.x; }); break;
            case AnimationState::Property::Active: {
                const bool on = k.vector.x != 0;
                if (o->activeSelf() != on) o->setActive(on);
                break;
            }
        }
    }
}

} // namespace engine

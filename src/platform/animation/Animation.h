#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationState.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {

class SceneObject;

// Plays named animation states (see AnimationState) on its object and the
// children below it. One state plays at a time; playing a state starts it from
// its beginning and at once puts the object in the state's first pose. It then
// advances in the animation phase of every frame while the component is enabled
// on an active object: on game time (standing still while the time scale is 0)
// unless `realTime` is set. Each event fires once each time play passes its time,
// including an event at the very end of a state that does not loop. A state that
// does not loop holds its last pose when it ends.
class Animation : public Component {
public:
    std::vector<AnimationState> states;
    // The state played from its start whenever the component is enabled ("" for none).
    std::string autoPlay;
    float speed = 1.0f;
    bool realTime = false;

    // Starts the named state from its beginning; false (with a warning) when there is none.
    bool play(std::string_view stateName);
    // Stops where it is; the pose stays.
    void stop();

    bool isPlaying() const { return playing_; }
    bool has(std::string_view stateName) const { return find(stateName) != nullptr; }
    // The state playing or last played ("" before any).
    const std::string& currentState() const { return current_; }
    // Seconds into the current state.
    double stateTime() const { return time_; }

    // The animation phase's step; the animation system calls it.
    void advance(float gameDt, float realDt);

    void awake() override;
    void onEnable() override;

private:
    const AnimationState* find(std::string_view stateName) const;
    void apply(const AnimationState& state, float time);
    // Fires the events with time in (from, to]; false when an event started another state or ended this one.
    bool fire(const AnimationState& state, double from, double to);
    void fireEvent(const AnimationState::Event& event);
    SceneObject* target(const std::string& path) const;

    static constexpr double kEndTolerance = 1e-5; // float frame steps never quite add up

    std::string current_;
    std::size_t stateIndex_ = 0;
    double time_ = 0;
    double firedUpTo_ = -1; // events at or before this time have fired in the current pass
    bool playing_ = false;
    std::uint64_t playCount_ = 0;
    std::vector<Ref<SceneObject>> trackTargets_;
};

} // namespace engine

#pragma once

#include <cstdint>

namespace engine {

// Whole ticks of the game's clocks. 3.6e9 ticks a second divides evenly by the
// usual frame rates (25, 30, 50, 60, 120, 144, 240 Hz) and by the 0.02 s physics
// step, so thirty frames of 1/30 s add up to exactly one second.
using Ticks = std::int64_t;
constexpr Ticks kTicksPerSecond = 3'600'000'000LL;
constexpr Ticks kPhysicsStepTicks = kTicksPerSecond / 50; // 0.02 s
constexpr Ticks kMaxFrameGameTicks = kTicksPerSecond / 3; // a frame advances game time by at most 1/3 s

// The latest moment the clocks can name: about 31 years. Ticks reach their limit near
// 2.56e9 s, so any time at or below this, plus one longest frame step, still fits.
constexpr double kMaxClockSeconds = 1e9;
constexpr Ticks kMaxClockTicks = static_cast<Ticks>(kMaxClockSeconds) * kTicksPerSecond;
// The longest frame step a run may ask for (--frame-dt): one hour.
constexpr double kMaxFrameSeconds = 3600;

// Seconds beyond ±kMaxClockSeconds (and NaN) are clamped to the clock's ends.
Ticks secondsToTicks(double seconds);
inline double ticksToSeconds(Ticks t) { return static_cast<double>(t) / static_cast<double>(kTicksPerSecond); }

// Game time (scaled) and real time (unscaled) as the frame loop advances them.
class Time {
public:
    // Seconds of game time since start; stands still while the time scale is 0.
    double time() const { return ticksToSeconds(gameTicks_); }
    // Seconds of real time since start.
    double unscaledTime() const { return ticksToSeconds(realTicks_); }
    // The current frame's game-time step; 0.02 inside physics steps.
    float deltaTime() const {
        return inPhysicsStep_ ? fixedDeltaTime() : static_cast<float>(ticksToSeconds(frameGameTicks_));
    }
    float unscaledDeltaTime() const { return static_cast<float>(ticksToSeconds(frameRealTicks_)); }
    static constexpr float fixedDeltaTime() { return 0.02f; }

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // While held, game time stands still whatever the scale (something covers the
    // whole game, such as a full-screen advert); it goes on from where it stood
    // once released. Counted: each hold needs a release.
    bool held() const { return holds_ > 0; }
    void hold() { ++holds_; }
    void release() {
        if (holds_ > 0) --holds_;
    }

    std::uint64_t frameCount() const { return frame_; }
    std::uint64_t physicsStepCount() const { return stepsBegun_; }

    Ticks gameTicks() const { return gameTicks_; }
    Ticks realTicks() const { return realTicks_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

    // Lines the physics steps up with this moment: the next step ends one whole
    // step of game time from now, however far the last one was. What happens
    // after it then no longer depends on the frames that came before.
    void restartPhysicsSteps() { physicsAccumulator_ = 0; }

private:
    friend class Engine;
    Ticks gameTicks_ = 0;
    Ticks realTicks_ = 0;
    Ticks frameGameTicks_ = 0;
    Ticks frameRealTicks_ = 0;
    Ticks physicsAccumulator_ = 0;
    float timeScale_ = 1.0f;
    int holds_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t stepsBegun_ = 0;
    bool inPhysicsStep_ = false;
};

} // namespace engine

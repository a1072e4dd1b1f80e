/*
 * Keeps the shared states of tweens in creation order and steps them by frame time. add stores a
 * state and returns a Tween built on that same state. Stopping is only a flag: kill sets finished,
 * advance skips flagged states and erases them after its loop, so the indexes it walks stay valid.
 */
#include "platform/animation/TweenSystem.h"

#include <algorithm>

#include "platform/core/Guarded.h"
#include "platform/core/SceneObject.h"

namespace engine {

Tween TweenSystem::add(Tween::State state) {
    auto s = std::make_shared<Tween::State>(std::move(state));
    if (s->duration < 0) s->duration = 0;
    tweens_.push_back(s);
    return Tween(s);
}

int TweenSystem::kill(const SceneObject* target) {
    if (!target) return 0;
    int n = 0;
    for (auto& s : tweens_) {
        if (!s->finished && s->bound && s->target.get() == target) {
            s->finished = true;
            ++n;
        }
    }
    return n;
}

int TweenSystem::count(const SceneObject* target) const {
    int n = 0;
    for (const auto& s : tweens_) {
        // The target test keeps a null argument from matching tweens whose object is gone.
        if (!s->finished && s->bound && s->target && s->target.get() == target) ++n;
    }
    return n;
}

std::size_t TweenSystem::runningCount() const {
    return static_cast<std::size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->finished && (!s->bound || s->target); }));
}

void TweenSystem::advance(float gameDt, float realDt) {
    // Tweens made while this runs (by a completion step) wait for the next frame.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Holds its own reference, since a completion may call add and make the vector reallocate.
        std::shared_ptr<Tween::State> s = tweens_[i];
        if (s->finished) continue;
        if (s->bound && (!s->target || s->target->isDestroyed())) {
            s->finished = true;
            continue;
        }
        s->elapsed += s->realtime ? realDt : gameDt;
        const double active = s->elapsed - s->delay;
        if (active < 0) continue;
        // With duration 0.5, an active time of 0.499995 already ends the tween. A zero duration
        // also ends here, so the division below never sees 0.
        if (active + kEndTolerance >= s->duration) {
            // Set before the completion runs, so a kill or count made there leaves this tween out.
            s->finished = true;
            s->writeEnd();
            if (s->completion) runGuarded("tween completion", s->completion);
        } else {
            s->writeAt(static_cast<float>(active / s->duration));
        }
    }
    std::erase_if(tweens_, [](const auto& s) { return s->finished; });
}

} // namespace engine

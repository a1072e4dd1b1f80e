/*
 * Advances the enlisted animations and then the enlisted particle systems, running both lists
 * through one template that skips components which are destroyed or not active and enabled.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animation.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/core/Guarded.h"

namespace engine {

namespace {
template <class T>
void advanceAll(std::vector<Ref<T>>& list, float gameDt, float realDt) {
    // Components that enlist while this runs (an event copying a template) start next frame.
    const std::size_t n = list.size();
    // Walks by index because a component enlisting during the loop can reallocate the vector.
    for (std::size_t i = 0; i < n; ++i) {
        T* c = list[i].get();
        if (!c || c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        runGuarded("animation", [&] { c->advance(gameDt, realDt); });
    }
    // Erasing waits until the loop is done, as it would shift entries still to be visited.
    std::erase_if(list, [](const Ref<T>& r) { return !r || r->isDestroyed(); });
}
} // namespace

void AnimationSystem::enlist(Animation& animation) {
    for (const auto& r : animations_) {
        if (r.get() == &animation) return;
    }
    animations_.push_back(animation.ref<Animation>());
}

void AnimationSystem::enlist(ParticleSystem& particles) {
    for (const auto& r : particles_) {
        if (r.get() == &particles) return;
    }
    particles_.push_back(particles.ref<ParticleSystem>());
}

void AnimationSystem::advance(float gameDt, float realDt) {
    advanceAll(animations_, gameDt, realDt);
    advanceAll(particles_, gameDt, realDt);
}

} // namespace engine

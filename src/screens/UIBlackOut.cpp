/*
 * Runs the overlay's two animations and the switch between the overlay and the play field's
 * darkness when they end. Both end operations go through one hand-over, which acts at once in the
 * INGAME state and otherwise stores its target in pending_. The per-frame update finishes a stored
 * hand-over when play begins, and disabling the overlay discards it.
 */
#include "screens/UIBlackOut.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "resources/ResourceManager.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIBlackOut>("UIBlackOut")
                            .field("anim", &UIBlackOut::anim)
                            .operation("StartBlackOut", &UIBlackOut::StartBlackOut)
                            .operation("EndBlackOut", &UIBlackOut::EndBlackOut);

engine::SceneObject* darkness() { return ResourceManager::Instance()->blackout.get(); }

void hideIfDisplayed(engine::SceneObject* d) {
    if (d && d->activeInHierarchy()) d->setActive(false);
}

bool inPlay() { return UIManager::Instance()->currState == Enums::UISTATE::INGAME; }
} // namespace

void UIBlackOut::play(const char* state) {
    engine().record("animation", {{"screen", "BlackOut"}, {"state", state}});
    if (engine::Animation* a = anim.get()) {
        a->play(state);
    } else {
        engine::Log::warning(std::string("The black-out overlay has no animation to play ") + state);
    }
}

void UIBlackOut::PlayStartBlackOut() {
    hideIfDisplayed(darkness());
    play("StartBlackout");
}

void UIBlackOut::PlayEndBlackOut() {
    // A hand-over finished in play leaves the overlay inactive, so it must be switched on before
    // its animation can be seen.
    object().setActive(true);
    play("EndBlackout");
}

void UIBlackOut::StartBlackOut() { handOver(HandOver::ToDarkness); }

void UIBlackOut::EndBlackOut() { handOver(HandOver::ToLight); }

void UIBlackOut::handOver(HandOver to) {
    engine::SceneObject* d = darkness();
    // Cleared first, so a hand-over completed from update runs once and not on every later frame.
    pending_ = HandOver::None;
    if (inPlay()) {
        if (d) d->setActive(to == HandOver::ToDarkness);
        object().setActive(false);
    } else {
        // Outside play the overlay is left as it is, and the darkness stays hidden until update
        // can finish the job.
        hideIfDisplayed(d);
        pending_ = to;
    }
}

void UIBlackOut::update() {
    if (pending_ != HandOver::None && inPlay()) handOver(pending_);
}

void UIBlackOut::onDisable() { pending_ = HandOver::None; }

#include "screens/UIBlackOut.h"

#include "platform/ComponentRegistry.h"
#include "resources/ResourceManager.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UIBlackOut>("UIBlackOut");

engine::SceneObject* darkness() { return ResourceManager::Instance()->blackout.get(); }
} // namespace

void UIBlackOut::PlayStartBlackOut() {
    if (engine::SceneObject* d = darkness(); d && d->activeInHierarchy()) d->setActive(false);
    stopAllRoutines();
    startRoutine(handOverAfterAnimation(true));
}

void UIBlackOut::PlayEndBlackOut() {
    object().setActive(true);
    stopAllRoutines();
    startRoutine(handOverAfterAnimation(false));
}

// The lights-out and lights-on animations end with their hand-over.
engine::Routine UIBlackOut::handOverAfterAnimation(bool lightsOut) {
    co_await engine::waitSeconds(kAnimationSeconds);
    if (lightsOut) {
        StartBlackOut();
    } else {
        EndBlackOut();
    }
}

void UIBlackOut::StartBlackOut() {
    engine::SceneObject* d = darkness();
    if (UIManager::Instance()->currState == Enums::UISTATE::INGAME) {
        if (d) d->setActive(true);
        object().setActive(false);
    } else if (d && d->activeInHierarchy()) {
        d->setActive(false);
    }
}

void UIBlackOut::EndBlackOut() {
    engine::SceneObject* d = darkness();
    if (UIManager::Instance()->currState == Enums::UISTATE::INGAME) {
        if (d) d->setActive(false);
        object().setActive(false);
    } else if (d && d->activeInHierarchy()) {
        d->setActive(false);
    }
}

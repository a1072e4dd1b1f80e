#include "platform/sdk/HouseAdOverlay.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/HouseAdGraphic.h"
#include "platform/sdk/HouseAdPainter.h"
#include "platform/ui/Canvas.h"

namespace engine {

HouseAdOverlay* HouseAdOverlay::create(Engine& engine, AdNetwork& network) {
    SceneObject* root = engine.scene().createObject("(Adverts)");
    root->setSurvivesSceneLoads(true);
    return root->addComponent<HouseAdOverlay>(network);
}

void HouseAdOverlay::awake() {
    auto layer = [this](const char* name, bool banner) {
        SceneObject* o = engine().scene().createObject(name, &object());
        Canvas* canvas = o->addComponent<Canvas>();
        canvas->sortingOrder = kSortingOrder + (banner ? 0 : 1);
        canvas->capturesInput = !banner;
        o->addComponent<HouseAdGraphic>(network_, banner)->raycastTarget = !banner;
        o->setActive(false);
        return o->ref();
    };
    banner_ = layer("Banner", true);
    fullScreen_ = layer("FullScreenAdvert", false);
}

void HouseAdOverlay::update() {
    const Input& input = engine().system<Input>();
    const bool escape = input.keyPressed(Key::Escape);
    const bool pointer = input.pointerPressed() && !input.pointerVirtual();
    // Frames without a press (nearly all) ask the network nothing.
    if (!escape && !pointer) return;
    const AdNetwork::Screen screen = network_.screen();
    // The back key (escape, a gamepad's B) is a full-screen advert's close button,
    // under the same rules, so a keyboard or gamepad player is never stuck behind one.
    if (screen.showing && escape) {
        network_.pressClose();
        return;
    }
    // A key or gamepad press lands on the play field, not on an advert.
    if (!pointer) return;
    const float w = static_cast<float>(std::max(input.screenWidth(), 1));
    const float h = static_cast<float>(std::max(input.screenHeight(), 1));
    const Vec2 at{input.pointerPosition().x / w, input.pointerPosition().y / h};
    if (screen.showing) {
        if (HouseAdPainter::closeButton(h / w).contains(at)) network_.pressClose();
    } else if (screen.bannerVisible && HouseAdPainter::banner(screen.bannerPosition).contains(at)) {
        network_.pressBanner();
    }
}

void HouseAdOverlay::lateUpdate() { sync(); }

void HouseAdOverlay::sync() {
    const AdNetwork::Screen screen = network_.screen();
    if (SceneObject* o = fullScreen_.get(); o && o->activeSelf() != screen.showing) o->setActive(screen.showing);
    if (holdingTime_ != screen.showing) {
        holdingTime_ = screen.showing;
        if (holdingTime_) {
            engine().time().hold();
        } else {
            engine().time().release();
        }
    }
    if (SceneObject* o = banner_.get(); o && o->activeSelf() != screen.bannerVisible)
        o->setActive(screen.bannerVisible);
}

void HouseAdOverlay::onDestroy() {
    if (holdingTime_) engine().time().release();
    holdingTime_ = false;
}

} // namespace engine

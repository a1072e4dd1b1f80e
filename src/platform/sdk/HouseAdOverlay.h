#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {

class AdNetwork;
class SceneObject;

// Puts the ad network's house adverts on the screen: two canvases above every other
// one, the full-screen advert (which captures all input while it is up, so no press
// reaches the play field or the screens beneath) and the banner strip. Each is up
// only while the network shows it. A press on the full-screen advert's close button
// closes it; a press on the banner opens it. The full-screen advert covers the
// game, which stands still behind it: game time is held from the frame after it
// comes up until it has gone.
class HouseAdOverlay : public Component {
public:
    static constexpr int kSortingOrder = 1'000'000;

    explicit HouseAdOverlay(AdNetwork& network) : network_(network) {}

    // Makes the overlay's object tree in the engine's scene.
    static HouseAdOverlay* create(Engine& engine, AdNetwork& network);

    void awake() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void sync();

    AdNetwork& network_;
    Ref<SceneObject> fullScreen_;
    Ref<SceneObject> banner_;
    bool holdingTime_ = false;
};

} // namespace engine

/*
 * Drives a panel that plays a promoted app's video and hands its address to the platform on a tap.
 * Play stores the address before the panel appears, Clicked reads it at the tap, and Stop hides
 * the panel but leaves the address in place.
 */
#include "services/CPVideo.h"

#include "foundation/QAV.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/PlatformServices.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/ScreenVideo.h"

namespace {
const bool registered = engine::ComponentRegistry::define<CPVideo>("CPVideo")
                            .field("videoPlayer", &CPVideo::videoPlayer)
                            .field("gameTitle", &CPVideo::gameTitle)
                            .field("urlClicked", &CPVideo::urlClicked);
} // namespace

// The handler holds a Ref instead of `this`, so a click that comes after the panel has gone does
// nothing.
void CPVideo::awake() {
    if (auto* button = object().getComponent<engine::Button>()) {
        engine::Ref<CPVideo> self = ref<CPVideo>();
        button->onClick = [self] {
            if (CPVideo* panel = self.get()) panel->Clicked();
        };
    }
}

// A missing label or player is skipped, and the panel still opens with whatever is there.
void CPVideo::Play(const std::string& title, const std::string& urlVideo, const std::string& url) {
    if (engine::ScreenText* label = gameTitle.get()) label->text = title;
    urlClicked = url;
    if (engine::ScreenVideo* video = videoPlayer.get()) video->play(urlVideo);
    object().setActive(true);
    object().setAsLastSibling();
}

// The address comes from downloaded data, so it is checked before the opener sees it: `mailto:x`
// is logged and dropped.
void CPVideo::Clicked() {
    if (urlClicked.empty()) return;
    if (!engine::UrlOpener::isWebAddress(urlClicked)) {
        QAV::LogWarning("Cross-promotion: not opening \"" + urlClicked + "\", it is not a web address");
        return;
    }
    if (engine::UrlOpener* opener = engine::PlatformServices::current().urls) opener->open(urlClicked);
}

void CPVideo::Stop() {
    if (engine::ScreenVideo* video = videoPlayer.get()) video->stop();
    object().setActive(false);
}

#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class ScreenText;
class ScreenVideo;
} // namespace engine

// The menu's cross-promotion panel: another app's promotional video under its
// title; a tap on the panel's button opens the app's page.
class CPVideo : public engine::Component {
public:
    // Scene settings: the panel's video and its title label.
    engine::Ref<engine::ScreenVideo> videoPlayer;
    engine::Ref<engine::ScreenText> gameTitle;
    // What a tap opens.
    std::string urlClicked;

    // Binds the panel's button (on this object) to Clicked.
    void awake() override;

    // Shows the panel above its siblings, playing `urlVideo` under `title`.
    void Play(const std::string& title, const std::string& urlVideo, const std::string& urlClicked);
    // Opens `urlClicked` when it is a web address (http or https); anything else
    // that came with the list is refused with a warning and never handed on.
    void Clicked();
    void Stop();
};

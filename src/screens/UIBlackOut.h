#pragma once

#include "platform/animation/Animation.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

// The black-out overlay: plays the lights going out at the start of a black-out
// stage and coming back with the light-on help. Its animations end by calling
// StartBlackOut and EndBlackOut, which hand over to and from the play field's
// darkness (ResourceManager.blackout).
class UIBlackOut : public engine::Component {
public:
    // Plays "StartBlackout" and "EndBlackout".
    engine::Ref<engine::Animation> anim;

    void PlayStartBlackOut();
    void PlayEndBlackOut();
    // End of "StartBlackout": during play the darkness takes over from the overlay.
    void StartBlackOut();
    // End of "EndBlackout": during play both the darkness and the overlay go.
    void EndBlackOut();

    // A hand-over that ended outside play (a stage started under the menu) is
    // completed once play begins, so the stage then looks as it would in play.
    void update() override;
    void onDisable() override;

private:
    enum class HandOver { None, ToDarkness, ToLight };
    void play(const char* state);
    void handOver(HandOver to);

    HandOver pending_ = HandOver::None;
};

#pragma once

#include <vector>

#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class SaveData;
class VibrateController;
class Magnet;

// The running game session: start, reset and finish of a stage, the win
// countdown of an egg resting in the pan, the lose streak that unlocks the
// helps, and the black-out and sticky-wall decisions made from stored counters.
class GameManager : public SingletonComponent<GameManager> {
public:
    // Scene settings, applied on the first frame.
    bool allowMultiTouch = true;
    bool allowDebugLog = true;
    bool limit30FramePerSecond = true;

    // The stored records and counters; found or made by Preload.
    engine::Ref<SaveData> saveData;

    bool isGameStarted = false;
    bool isGameEnded = false;
    bool isGamePaused = false;
    // The egg is in the finish zone and the win check is armed.
    bool countingStart = false;
    // The egg moved or cracked while the win check was armed.
    bool splatted = false;
    // Cracks since the last won stage.
    int loseStreak = 0;
    // The bonus stage's running combo.
    int combo = 0;
    // Flipper presses counted toward the giant-egg help.
    int giantEggCount = 1;
    bool blackOutStage = false;
    bool stickyWallStage = false;
    bool giantEgg = false;
    bool lightOn = false;
    // The next stage start is the first since the game left the menu.
    bool firstTime = true;

    // Scene setting: the device's vibrator.
    engine::Ref<VibrateController> vibration;

    bool isMagnetWorld = false;
    // The stage's magnets followed by the egg's own; only the first magnetLength count.
    std::vector<engine::Ref<Magnet>> magnets;
    int magnetLength = 0;

    void start() override;

    void StartGame();
    void StartGame(int index);
    void ResetGame();
    void FinishGame(bool win);

    // Three checks a second apart; a crack meanwhile brings the hand back instead.
    engine::Routine Countdown();
    // The win countdown: praise after `sec` seconds, the win one second later.
    engine::Routine Countdown(float sec);
    engine::Routine Preload();

    bool CanDoSkipLevel() const { return loseStreak > 4; }
    bool CanDoLightOn() const { return loseStreak > 2; }
    bool CanDoGiantEgg() const { return giantEggCount > 2; }

    bool BlackOutStage();
    void StickyWallStage();

private:
    // What every start of play sets before the stage begins.
    void beginPlay();
    // Progression and app events for the stage just won or lost.
    void reportProgression(bool won) const;
};

/*
 * Runs a play session through a set of flags and timed routines. StartGame clears the previous
 * session before StageManager starts a stage; a Countdown routine then waits and calls
 * FinishGame(true), unless it finds splatted set. A win on a normal stage advances counters in
 * SaveData, and BlackOutStage and StickyWallStage compare those with drawn triggers to choose
 * special stages. Preload must have set saveData before a normal win or either decision, since
 * they use it unchecked.
 */
#include "flow/GameManager.h"

#include <functional>
#include <string>

#include "flow/SaveData.h"
#include "flow/StageManager.h"
#include "foundation/QAV.h"
#include "foundation/ZuLog.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "resources/AudioManager.h"
#include "resources/ParticleManager.h"
#include "resources/ResourceManager.h"
#include "resources/VibrateController.h"
#include "screens/UIGameplay.h"
#include "screens/UIManager.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"

namespace {
// Initialising this constant registers the component at load time. The strings are the registered
// field names, so renaming a member does not rename its field.
const bool registered = engine::ComponentRegistry::define<GameManager>("GameManager")
                            .field("allowMultiTouch", &GameManager::allowMultiTouch)
                            .field("allowDebugLog", &GameManager::allowDebugLog)
                            .field("limit30FramePerSecond", &GameManager::limit30FramePerSecond)
                            .field("vibration", &GameManager::vibration);

// The praise word for an egg at rest in the pan, by the cracks it took to get there.
const char* praiseFor(int loseStreak) {
    if (loseStreak <= 0) return "Perfect";
    if (loseStreak <= 3) return "Great";
    return "Cool";
}
} // namespace

void GameManager::start() {
    ZuLog::debugActive = allowDebugLog;
    engine().system<engine::Input>().setMultiTouchEnabled(allowMultiTouch);
    // With the flag off the engine's frame rate is left as it is, not reset.
    if (limit30FramePerSecond) engine().setTargetFrameRate(30);
}

// Clears the state of one attempt only. loseStreak, giantEggCount, combo and the special-stage
// flags survive, because they carry over from one attempt to the next.
void GameManager::ResetGame() {
    isGameStarted = false;
    isGameEnded = false;
    giantEgg = false;
    lightOn = false;
    countingStart = false;
    splatted = false;
    // Ends a countdown still waiting on this component, so an old win cannot land on the next
    // stage.
    stopAllRoutines();
    StageManager::Instance()->DespawnStage();
    ResourceManager* rm = ResourceManager::Instance();
    rm->DespawnPlayer();
    rm->DespawnEgg();
    rm->DespawnIndependentHand();
}

void GameManager::StartGame() {
    // Has to come first: it despawns the current stage, so after StartStage it would remove the
    // new one.
    beginPlay();
    StageManager::Instance()->StartStage();
    ResourceManager::Instance()->ChangeBackground();
}

void GameManager::StartGame(int index) {
    beginPlay();
    StageManager::Instance()->StartStage(index);
    ResourceManager::Instance()->ChangeBackground();
}

void GameManager::beginPlay() {
    // Runs before the flags below because it clears isGameStarted.
    ResetGame();
    isGamePaused = false;
    countingStart = false;
    isGameStarted = true;
    isGameEnded = false;
    // A stage plays the same however the frames before it fell.
    engine().time().restartPhysicsSteps();
}

void GameManager::reportProgression(bool won) const {
    // currentStage counts from zero and reports count from one, so index 0 is sent as stage 1.
    const int stage = StageManager::Instance()->currentStage + 1;
    SDKController* sdk = SDKController::Instance();
    sdk->SendProgression(won ? engine::GameAnalytics::Progression::Complete : engine::GameAnalytics::Progression::Fail,
                         std::to_string(stage));
    sdk->SendFacebookAnalytic(won ? "CompleteStage" : "CompleteFail", "stage", stage);
}

void GameManager::FinishGame(bool win) {
    isGamePaused = false;
    isGameStarted = false;
    isGameEnded = true;
    countingStart = false;
    StageManager* sm = StageManager::Instance();

    // A loss returns early and leaves loseStreak and the stored counters untouched. It is reported
    // on bonus stages too, but the interstitial is requested on normal ones only.
    if (!win) {
        if (vibration) vibration->Vib(100);
        QAV::Log("LOSE");
        reportProgression(false);
        if (!sm->isBonusStage) {
            if (AdsManager* ads = SDKController::Instance()->adsManager.get()) ads->ShowInterstitial(false);
        }
        return;
    }

    loseStreak = 0;
    if (!sm->isBonusStage) {
        SaveData& data = *saveData;
        // Each counter skips wins on the other kind of special stage: a sticky-wall win does not
        // advance the black-out count, nor a black-out win the sticky-wall count. A plain win
        // advances both.
        if (!stickyWallStage) data.LatestBlackOut(data.LatestBlackOut() + 1);
        if (!blackOutStage) data.LatestStickyWall(data.LatestStickyWall() + 1);
        // Cleared only now, because the line above still needs to know what kind of stage was won.
        blackOutStage = false;
        if (UIGameplay* ui = UIManager::Instance()->uiGameplay.get()) ui->EnableGiantEggButton(false);
        // A count below 3 is kept, so presses made on this stage still count toward the help on
        // the next.
        if (giantEggCount >= 3) giantEggCount = 0;
        sm->LatestStage(sm->LatestStage() + 1);
        giantEgg = false;
        reportProgression(true);
    }
    if (vibration) vibration->Vib(100);
    AudioManager::Instance()->PlaySound(Enums::SFX::WIN);
    UIManager::Instance()->UIState(Enums::UISTATE::WIN);
    QAV::Log("WIN");
}

engine::Routine GameManager::Countdown(float sec) {
    countingStart = false;
    if (splatted) co_return;
    co_await engine::waitSeconds(sec);
    // Checked again because the egg may have moved or cracked during the wait. Past this point
    // splatted is no longer read, so the win is settled once the praise shows.
    if (splatted) {
        countingStart = false;
        co_return;
    }
    // The praise word has the screen to itself.
    if (UIGameplay* ui = UIManager::Instance()->uiGameplay.get()) ui->HideBanner();
    StageManager::Instance()->HideHint();
    // The word must be chosen before FinishGame, which sets loseStreak back to 0 and would make
    // every win "Perfect".
    ParticleManager::Instance()->InstantiateVfx(praiseFor(loseStreak), UIManager::Instance()->canvas.get(), 1.0f);
    AudioManager::Instance()->PlaySound(Enums::SFX::PARTICLE);
    co_await engine::waitSeconds(1.0);
    FinishGame(true);
}

engine::Routine GameManager::Countdown() {
    countingStart = false;
    // Looks at splatted at 0, 1, 2 and 3 seconds: four checks with three waits, since the last
    // pass goes straight on to the win.
    for (int check = 0; check <= 3; ++check) {
        if (splatted) {
            countingStart = false;
            StageManager* sm = StageManager::Instance();
            // Play goes on with the same stage; FinishGame is not called, so no loss is reported.
            sm->RespawnPlayer(sm->currentStage);
            co_return;
        }
        if (check < 3) co_await engine::waitSeconds(1.0);
    }
    FinishGame(true);
}

engine::Routine GameManager::Preload() {
    // Once the reference is set, later calls skip the block and do not read the settings again.
    if (!saveData) {
        SaveData* data = object().getComponent<SaveData>();
        if (!data) data = object().addComponent<SaveData>();
        saveData = data->ref<SaveData>();
        co_await data->Preload();
    }
    QAV::Log("Preload Done");
}

namespace {
// Draws the trigger when none is stored, decides whether this start is the
// special stage, and starts the count afresh once the special stage has been won.
bool decideVariant(engine::Random& random, int low, int high, int trigger, int latest,
                   const std::function<void(int)>& setTrigger, const std::function<void(int)>& setLatest) {
    // Zero means no trigger has been drawn yet; it is also what SaveData reads when the key is
    // missing.
    if (trigger <= 0) {
        // The upper bound is exclusive, hence high + 1: range(7, 10) gives 7, 8 or 9.
        trigger = random.range(low, high + 1);
        setTrigger(trigger);
    }
    engine::Log::warning(std::to_string(trigger) + "  -  " + std::to_string(latest));
    // Must match exactly. With trigger 8, a count of 7 gives a normal stage and 8 the special one.
    // Losing keeps the count at 8, so it comes again; winning makes it 9, and the next start
    // resets the count to 0, draws a new trigger and is not special.
    const bool result = latest == trigger;
    if (latest > trigger) {
        setLatest(0);
        setTrigger(random.range(low, high + 1));
    }
    return result;
}
} // namespace

bool GameManager::BlackOutStage() {
    blackOutStage = false;
    SaveData& data = *saveData;
    const bool result = decideVariant(
        engine().random(), 7, 9, data.BlackOutTrigger(), data.LatestBlackOut(),
        [&data](int v) { data.BlackOutTrigger(v); }, [&data](int v) { data.LatestBlackOut(v); });
    if (result) blackOutStage = true;
    return result;
}

// Follows the same rule as BlackOutStage with a trigger from 4 to 6, but leaves the answer in the
// flag instead of returning it.
void GameManager::StickyWallStage() {
    stickyWallStage = false;
    SaveData& data = *saveData;
    stickyWallStage = decideVariant(
        engine().random(), 4, 6, data.StickyWallTrigger(), data.LatestStickyWall(),
        [&data](int v) { data.StickyWallTrigger(v); }, [&data](int v) { data.LatestStickyWall(v); });
}

#pragma once

#include <vector>

#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Template;
}

class StageData;
class StageBonus;

// The sequence of stages: the stored progress, the stage templates and their
// copies, and what happens when a stage starts (pan, hand, magnets, the
// black-out or sticky-wall variant, or the bonus stage before every fifth stage).
class StageManager : public SingletonComponent<StageManager> {
public:
    StageManager();

    // Scene setting: every stage start first stores currentStage as the progress.
    bool isTestStage = false;
    // Index of the stage being played (stage number - 1).
    int currentStage = 0;
    // The live copy of each stage, made on first need.
    std::vector<engine::Ref<engine::SceneObject>> stage;
    std::vector<engine::Ref<StageData>> stageData;
    engine::Ref<engine::SceneObject> bonusStage;
    engine::Ref<StageBonus> bonusStageData;
    // Scene setting: how many stages ahead get their copies made; at least 2.
    int nextStageLoaded = 2;
    // The stage templates of the resource store, found at start-up; each file is
    // read when its stage is first copied.
    std::vector<engine::Ref<engine::Template>> rawStage;
    // How many of rawStage the start-up has found so far (the loading bar counts them
    // every frame; the store keeps its templates for the whole run).
    int RawStagesFound() const { return rawStagesFound_; }
    // Gate of the aiming.
    bool respawned = false;
    bool isBonusStage = false;
    // The stored progress ("Stage").
    int ls = 0;

    // The largest progress (won stages + 1) read back from the settings.
    static constexpr int kMaxProgress = 1'000'000'000;

    // The stored progress; writing stores it at once.
    int LatestStage() const { return ls; }
    void LatestStage(int value);

    // The stage number (1..205) for the stored progress, or for the progress + add.
    int GetLatestStage() const;
    int GetLatestStage(int add) const;
    // The stage number that a stored progress plays: value mod 205, 205 for 0.
    static int StageNumberOf(int progress);

    void start() override;

    void StartStage();
    void StartStage(int index);
    void RespawnPlayer(int index);
    void DespawnStage();
    void SpawnBonusStage();
    void DespawnBonusStage();
    void SetMagnet(int index);
    void RefreshMagnet();
    // The stage's hint, shown only on the stage's first visit and gone for good
    // once play starts there (the highest stage whose hint was read is stored).
    void HideHint();
    static bool HintIsNew(int stageNumber, int hintsSeen) { return stageNumber > hintsSeen; }
    // The banner of the stage just started, by its kind; empty for a plain stage.
    static const char* BannerFor(bool isBonus, bool blackOut, bool stickyWall);

    engine::Routine LoadStage(int index, bool spawn);
    engine::Routine LoadRawStage();
    engine::Routine Preload();

private:
    void startNormalStage(int n);
    void startBonusStage();
    // Hides the black-out overlay and the play field's darkness.
    void hideBlackOut();
    // Makes the copy of stage `index` unless it exists; shows it when `spawn`.
    void makeCopy(int index, bool spawn);
    void showHint(int n);
    // The sticky walls look their part once the day's variant is decided.
    void refreshStickyWalls(int n);
    engine::Ref<engine::SceneObject> hint_;
    int hintStage_ = 0;
    int rawStagesFound_ = 0;
};

/*
 * Runs the bonus round from one timer. EnableStage zeroes it and starts the routine that keeps
 * spawning hands; update counts it up to duration, then stops the spawning, shows the summary and
 * starts FinishAfter, which wins the stage. The sign of timer is the shared state: update sets it
 * negative when time is up, and IsTimeUp reads that. CountCatch gathers the totals that the
 * summary shows.
 */
#include "flow/StageBonus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/GameManager.h"
#include "flow/SaveData.h"
#include "flow/StageManager.h"
#include "foundation/Const.h"
#include "foundation/QAV.h"
#include "platform/animation/Tweens.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/render/TextRenderer.h"
#include "resources/AudioManager.h"
#include "resources/ParticleManager.h"
#include "resources/ResourceManager.h"
#include "screens/UIGameplay.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<StageBonus>("StageBonus")
                            .field("startPoint", &StageBonus::startPoint)
                            .field("endPoint", &StageBonus::endPoint)
                            .field("panPoint", &StageBonus::panPoint)
                            .field("duration", &StageBonus::duration)
                            .field("maxIntervalSpawn", &StageBonus::maxIntervalSpawn)
                            .field("minIntervalSpawn", &StageBonus::minIntervalSpawn)
                            .field("particles", &StageBonus::particles)
                            .field("maxComboText", &StageBonus::maxComboText)
                            .field("buckets", &StageBonus::buckets);

// Drops the depth coordinate. The reference is not tested here, so callers must check it first, as
// RainingEgg does.
engine::Vec2 flat(const engine::Ref<engine::SceneObject>& point) {
    const engine::Vec3 p = point->position();
    return {p.x, p.y};
}
} // namespace

void StageBonus::onEnable() { RandomizeBucket(); }

void StageBonus::RandomizeBucket() {
    // Hides them all first, so that a bucket from an earlier activation does not stay beside the
    // new one.
    for (const auto& bucket : buckets) {
        if (bucket) bucket->setActive(false);
    }
    // The upper bound is exclusive, so this draws 0 or 1 and only the first two entries are
    // candidates. If the drawn entry is absent, no bucket is shown.
    const int r = engine().random().range(0, 2);
    if (r < static_cast<int>(buckets.size()) && buckets[r]) buckets[r]->setActive(true);
}

void StageBonus::EnableStage() {
    QAV::Log("EnableStage");
    startRoutine(RainingEgg());
    timer = 0.0f;
    caught = 0;
    bestCombo = 0;
    GameManager* gm = GameManager::Instance();
    // Copied at the start so that the summary compares with the old record even if the stored one
    // rises during the run. Without save data it counts as 0.
    recordBefore = gm && gm->saveData ? gm->saveData->MaxCombo() : 0;
    SpawnParticles();
}

// Also cancels a FinishAfter that is still waiting, so no win follows.
void StageBonus::DisableStage() { stopAllRoutines(); }

engine::Routine StageBonus::RainingEgg() {
    QAV::Log("Coroutin on");
    // Has no exit of its own; stopAllRoutines ends it, when time is up or the stage is disabled.
    for (;;) {
        const int k = engine().random().range(0, Const::MAX_HAND);
        if (k < static_cast<int>(startPoint.size()) && k < static_cast<int>(endPoint.size()) && startPoint[k] &&
            endPoint[k]) {
            // Lanes count from zero and hands from one, so lane 0 spawns hand 1. A lane lacking
            // either point spawns nothing, but the wait below still follows.
            ResourceManager::Instance()->SpawnHand(k + 1, flat(startPoint[k]), flat(endPoint[k]));
        }
        co_await engine::waitSeconds(engine().random().range(minIntervalSpawn, maxIntervalSpawn));
    }
}

void StageBonus::update() {
    if (!StageManager::Instance()->isBonusStage) return;
    GameManager* gm = GameManager::Instance();
    if (!gm->isGameStarted || gm->isGameEnded || gm->isGamePaused) return;
    // Keeps the ending below from running twice, since timer stays at -5 until EnableStage resets
    // it.
    if (timer < 0.0f) return;

    timer += engine().time().deltaTime();
    UIGameplay* ui = UIManager::Instance()->uiGameplay.get();
    if (ui && ui->timerText) {
        // Rounds down: with a duration of 30 and 0.4 seconds gone, it shows 29. An overshoot in
        // the last frame gives -1, but the label is hidden further down in the same update.
        ui->timerText->text = std::to_string(static_cast<int>(std::floor(duration - timer)));
    }
    if (timer < duration) return;

    if (ui && ui->timerText) ui->timerText->object().setActive(false);
    if (ui) ui->EnableCombo(false);
    // Must come before FinishAfter is started below, or it would stop that routine as well.
    stopAllRoutines();
    timer = -5.0f;
    DespawnParticles();
    ParticleManager::Instance()->InstantiateVfx("Stop", engine::Vec2{0.0f, 0.0f}, 1.0f);
    // The time between the end and the win shows how the run went.
    if (ui) ui->ShowBonusSummary(caught, bestCombo, std::max(recordBefore, bestCombo), bestCombo > recordBefore);
    startRoutine(FinishAfter(kFinishSeconds));
}

// Belongs to the bonus stage: leaving it (for the menu, or a normal stage that
// hides it) ends the wait, so the win never falls on a stage that was not played.
engine::Routine StageBonus::FinishAfter(float seconds) {
    co_await engine::waitSeconds(seconds);
    if (!StageManager::Instance()->isBonusStage || !GameManager::Instance()->isGameStarted) co_return;
    AudioManager::Instance()->PlayBGM(Enums::BGM::BGM);
    GameManager::Instance()->FinishGame(true);
}

// Does not look at the timer, so a caller has to test IsTimeUp first to leave out late eggs.
void StageBonus::CountCatch(int combo) {
    caught += 1;
    bestCombo = std::max(bestCombo, combo);
}

void StageBonus::UpdateMaxCombo(int combo) {
    for (const auto& label : maxComboText) {
        if (!label) continue;
        label->text = "Max Combo\n" + std::to_string(combo) + "x";
        engine::SceneObject* object = &label->object();
        // Ends the previous punch first, so quick successive combos do not run two scale tweens on
        // one label.
        engine::Tweens::kill(object);
        engine::Tweens::punchScale(object, engine::Vec3{0.5f, 0.5f, 0.5f}, 0.3f, 10, 1.0f);
    }
}

void StageBonus::SpawnParticles() {
    for (const auto& p : particles) {
        if (p) p->setActive(true);
    }
}

void StageBonus::DespawnParticles() {
    for (const auto& p : particles) {
        if (p) p->setActive(false);
    }
}

/*
 * Turns one stored progress number into a running stage: it picks the stage, shows its copy and
 * sets up the scene around it. Preload comes first, since it reads the progress and fills
 * rawStage, from which makeCopy makes the copies. StartStage() then chooses the bonus or the
 * normal stage; the normal path places pan and hand, lists the magnets and only then decides the
 * variant. The vectors stage, stageData and rawStage share one index, the stage number minus 1.
 * Copies are switched on and off here, not destroyed.
 */
#include "flow/StageManager.h"

#include <exception>
#include <string>

#include "flow/GameManager.h"
#include "flow/SaveData.h"
#include "flow/StageBonus.h"
#include "flow/StageData.h"
#include "foundation/Const.h"
#include "foundation/PreLoader.h"
#include "foundation/QAV.h"
#include "platform/assets/Template.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/TextRenderer.h"
#include "platform/storage/Settings.h"
#include "playfield/Hand.h"
#include "playfield/Magnet.h"
#include "playfield/StickyWall.h"
#include "resources/AudioManager.h"
#include "resources/ResourceManager.h"
#include "screens/UIBlackOut.h"
#include "screens/UIGameplay.h"
#include "screens/UIManager.h"

namespace {
// The registration is the initialiser of a namespace-scope constant, so no function has to call
// it.
const bool registered = engine::ComponentRegistry::define<StageManager>("StageManager")
                            .field("isTestStage", &StageManager::isTestStage)
                            .field("currentStage", &StageManager::currentStage)
                            .field("nextStageLoaded", &StageManager::nextStageLoaded);

engine::Vec2 flat(const engine::SceneObject& point) {
    const engine::Vec3 p = point.position();
    return {p.x, p.y};
}

void setShown(engine::SceneObject* object, bool shown) {
    if (object) object->setActive(shown);
}

template <class C>
void setShown(const engine::Ref<C>& component, bool shown) {
    if (C* c = component.get()) c->object().setActive(shown);
}

// The highest stage number whose hint the player has read.
constexpr const char* kHintsSeenKey = "HintsSeen";

UIGameplay* gameplayScreen() { return UIManager::Instance()->uiGameplay.get(); }

// Whether `object` and every object between it and `root` are switched on,
// whatever `root` and the objects above it are.
bool activeBelow(const engine::SceneObject& object, const engine::SceneObject& root) {
    // The walk stops before `root`, so a switched-off root does not count against the object.
    for (const engine::SceneObject* o = &object; o && o != &root; o = o->parent()) {
        if (!o->activeSelf()) return false;
    }
    return true;
}
} // namespace

// All three vectors get their full size of empty references up front, so an empty slot means "not
// made yet" and at() rejects an index outside 0..204.
StageManager::StageManager() : stage(Const::MAX_STAGE), stageData(Const::MAX_STAGE), rawStage(Const::MAX_STAGE) {}

void StageManager::LatestStage(int value) {
    ls = value;
    engine::settings().setInt("Stage", value);
}

// Progress 205 gives remainder 0 and so stage 205, 206 starts again at stage 1, and -1 becomes (-1
// + 205) % 205 = 204.
int StageManager::StageNumberOf(int progress) {
    // A true remainder, so that any stored number, even a negative one, names a stage.
    const int r = ((progress % Const::MAX_STAGE) + Const::MAX_STAGE) % Const::MAX_STAGE;
    return r == 0 ? Const::MAX_STAGE : r;
}

int StageManager::GetLatestStage() const { return StageNumberOf(ls); }

int StageManager::GetLatestStage(int add) const { return StageNumberOf(ls + add); }

void StageManager::start() {
    if (nextStageLoaded <= 1) nextStageLoaded = 2;
}

engine::Routine StageManager::Preload() {
    ls = engine::settings().getInt("Stage", 1);
    if (ls < 1 || ls > kMaxProgress) {
        // Progress starts at 1 and grows by one a win; anything else was never written by
        // the game, and adding to it could overflow.
        QAV::LogWarning("The stored progress \"Stage\" = " + std::to_string(ls) + " is outside 1.." +
                        std::to_string(kMaxProgress) + "; it is treated as absent");
        ls = 1;
    }
    // A direct start plays its stage whatever was reached; a win there stores
    // the stage after it as usual.
    if (const int direct = engine().directStage(); direct > 0) ls = direct;
    // The templates must be in place before the LoadStage calls below, because makeCopy takes its
    // source from rawStage.
    co_await LoadRawStage();
    co_await Quillmoss::PreLoader::Load(
        Const::STAGE_PATH + "BonusStage",
        [this](engine::SceneObject* copy) { bonusStage = copy ? copy->ref() : engine::Ref<engine::SceneObject>(); },
        false);
    // Only after the co_await above has the callback filled bonusStage; a failed load leaves both
    // bonus references empty.
    StageBonus* bonus = Quillmoss::PreLoader::Get<StageBonus>(bonusStage.get());
    bonusStageData = bonus ? bonus->ref<StageBonus>() : engine::Ref<StageBonus>();
    co_await LoadStage(GetLatestStage() - 1, false);
    // The next stage wraps with the progress: at 205 this is progress 206, stage 1, index 0.
    co_await LoadStage(GetLatestStage(1) - 1, false);
    QAV::Log("Preload Done");
}

engine::Routine StageManager::LoadRawStage() {
    for (int i = 0; i < Const::MAX_STAGE; ++i) {
        co_await Quillmoss::PreLoader::LoadRaw(Const::STAGE_PATH + "Stage" + std::to_string(i + 1),
                                               [this, i](engine::Template* raw) {
                                                   // Taking the old entry off the count before
                                                   // replacing it keeps rawStagesFound_ equal to the
                                                   // number of filled slots, even if the loading runs
                                                   // again.
                                                   if (rawStage[i]) --rawStagesFound_;
                                                   rawStage[i] = raw ? raw->ref() : engine::Ref<engine::Template>();
                                                   if (rawStage[i]) ++rawStagesFound_;
                                               });
    }
}

// Works without waiting and can be repeated: a filled slot is left alone and at most switched on.
// An index outside the table throws std::out_of_range from at().
void StageManager::makeCopy(int index, bool spawn) {
    engine::Ref<engine::SceneObject>& slot = stage.at(index);
    if (!slot) {
        engine::Template* raw = rawStage.at(index).get();
        // A broken stage file is reported by the store when it is first copied.
        engine::SceneObject* copy =
            raw ? raw->instantiate(ResourceManager::Instance()->stageParent.get(), true) : nullptr;
        if (!copy) {
            QAV::LogError("Stage " + std::to_string(index + 1) + " has no template to copy");
            return;
        }
        slot = copy->ref();
        StageData* data = copy->getComponent<StageData>();
        stageData[index] = data ? data->ref<StageData>() : engine::Ref<StageData>();
        // A new copy starts switched off, so stages copied ahead stay out of play until they are
        // spawned.
        copy->setActive(false);
    }
    if (spawn) slot->setActive(true);
}

// The copy is made before the wait, so the physics step delays only the end of the routine and not
// the filling of the slot.
engine::Routine StageManager::LoadStage(int index, bool spawn) {
    makeCopy(index, spawn);
    co_await engine::nextPhysicsStep();
}

void StageManager::StartStage() {
    respawned = false;
    if (isTestStage) LatestStage(currentStage);
    const int n = GetLatestStage();
    currentStage = n - 1;
    GameManager* gm = GameManager::Instance();
    // Every fifth stage takes two starts at the same progress. For stage 10 the first call runs
    // the bonus stage and sets isBonusStage; the next call finds it set and plays stage 10 itself.
    // While firstTime is set the bonus is skipped, and startNormalStage clears that flag.
    if (n % 5 == 0 && !isBonusStage && !gm->firstTime) {
        startBonusStage();
    } else {
        startNormalStage(n);
    }
    // Recorded after the start, because the bonus, variant and magnet flags get their values for
    // this stage in the calls above.
    engine().record("stage_start", {{"stage", n},
                                    {"bonus", isBonusStage},
                                    {"progress", ls},
                                    {"blackOut", gm->blackOutStage},
                                    {"stickyWall", gm->stickyWallStage},
                                    {"magnet", gm->isMagnetWorld}});
}

void StageManager::startNormalStage(int n) {
    GameManager* gm = GameManager::Instance();
    ResourceManager* rm = ResourceManager::Instance();
    UIGameplay* ui = gameplayScreen();

    gm->firstTime = false;
    if (ui) {
        setShown(ui->timerText, false);
        ui->HideBonusSummary();
    }

    // The flag still tells that the bonus stage ran just before, so its combo, objects, egg and
    // separate hand are cleared away before the normal stage is set up.
    if (isBonusStage) {
        gm->combo = 0;
        isBonusStage = false;
        DespawnBonusStage();
        rm->DespawnEgg();
        rm->DespawnIndependentHand();
    }

    if (!stage[n - 1]) {
        startRoutine(LoadStage(n - 1, true));
    } else {
        stage[n - 1]->setActive(true);
    }
    for (int k = 1; k <= nextStageLoaded; ++k) {
        // Looking ahead goes through the progress, so it wraps: at stage 204 with two stages ahead
        // it prepares stages 205 and 1.
        const int j = GetLatestStage(k) - 1;
        if (!stage[j]) startRoutine(LoadStage(j, false));
    }

    StageData* data = stageData[currentStage].get();
    if (data && data->panPoint) rm->SpawnPan(flat(*data->panPoint), 0.0f);
    RespawnPlayer(currentStage);
    // Must come before the variant decision below, which reads the isMagnetWorld that this call
    // sets.
    SetMagnet(currentStage);

    if (ui) {
        setShown(ui->combo.get(), false);
        if (ui->stageText) ui->stageText->text = "STAGE " + std::to_string(currentStage + 1);
    }

    const bool water = data && data->isWater;
    // The order of the tests matters: BlackOutStage() is called only for a stage that is neither
    // magnet nor water, and StickyWallStage() only when the black-out was turned down, so one
    // start does not ask for both.
    if (!gm->isMagnetWorld && !water && gm->BlackOutStage()) {
        if (UIBlackOut* overlay = UIManager::Instance()->uiBlackOut.get()) {
            overlay->object().setActive(true);
            overlay->PlayStartBlackOut();
        }
    } else {
        // No stage takes over another's darkness or variant: a stage where the
        // variant decisions do not run (magnet, water) starts with both off.
        hideBlackOut();
        if (!gm->isMagnetWorld && !water) {
            gm->StickyWallStage();
        } else {
            gm->blackOutStage = false;
            gm->stickyWallStage = false;
        }
    }

    // The flashlight follows the decision just made, so it is also switched off when a dark stage
    // is followed by a lit one.
    if (Hand* hand = rm->handProp.get()) setShown(hand->flashlight.get(), gm->blackOutStage);
    refreshStickyWalls(n);
    showHint(n);
    if (ui) ui->ShowBanner(BannerFor(false, gm->blackOutStage, gm->stickyWallStage));
}

// The first match wins: bonus, then black-out, then sticky walls. The result points to a string
// literal, so the caller has nothing to free.
const char* StageManager::BannerFor(bool isBonus, bool blackOut, bool stickyWall) {
    if (isBonus) return "Catch the eggs\nin the basket!";
    if (blackOut) return "Lights out!";
    if (stickyWall) return "Sticky walls!";
    return "";
}

void StageManager::refreshStickyWalls(int n) {
    engine::SceneObject* copy = stage[n - 1].get();
    if (!copy) return;
    for (StickyWall* wall : copy->getComponentsInChildren<StickyWall>(true)) wall->Refresh();
}

// A hint is shown if its stage number is above the stored one: with 4 stored, stage 5 shows its
// hint and stage 3 keeps it hidden. Showing stores nothing; only HideHint marks it as read.
void StageManager::showHint(int n) {
    // A hint left from the stage before goes, unread (a new session on the same
    // stage, under the menu, has not been played).
    if (engine::SceneObject* old = hint_.get()) old->setActive(false);
    hint_ = {};
    engine::SceneObject* copy = stage[n - 1].get();
    engine::SceneObject* hint = copy ? copy->find("Hint") : nullptr;
    if (!hint) return;
    const bool shown = HintIsNew(n, engine::settings().getInt(kHintsSeenKey, 0));
    hint->setActive(shown);
    if (!shown) return;
    hint_ = hint->ref();
    hintStage_ = n;
    engine().record("hint", {{"stage", n}, {"shown", true}});
}

void StageManager::HideHint() {
    engine::SceneObject* hint = hint_.get();
    // Emptied before the checks, so a second call finds no hint and neither stores nor records
    // again.
    hint_ = {};
    if (!hint || !hint->activeSelf()) return;
    hint->setActive(false);
    // The stored number only rises here, so reading the hint of an earlier stage does not bring
    // back later ones.
    if (engine::settings().getInt(kHintsSeenKey, 0) < hintStage_) engine::settings().setInt(kHintsSeenKey, hintStage_);
    engine().record("hint", {{"stage", hintStage_}, {"shown", false}});
}

// Runs in place of startNormalStage and leaves the progress alone. It does not call RespawnPlayer,
// so the skip, giant egg and blackout buttons are switched off here.
void StageManager::startBonusStage() {
    GameManager* gm = GameManager::Instance();
    ResourceManager* rm = ResourceManager::Instance();
    UIGameplay* ui = gameplayScreen();

    if (ui) {
        ui->EnableSkipButton(false);
        ui->EnableGiantEggButton(false);
        ui->EnableBlackoutButton(false);
    }
    AudioManager::Instance()->PlayBGM(Enums::BGM::BONUS);
    gm->combo = 0;
    // This flag makes the next StartStage() take the normal path and clear the bonus stage away.
    isBonusStage = true;
    if (ui) setShown(ui->timerText, true);
    SpawnBonusStage();
    StageBonus* bonus = bonusStageData.get();
    if (bonus && gm->saveData) bonus->UpdateMaxCombo(gm->saveData->MaxCombo());
    if (ui) setShown(ui->combo.get(), false);
    if (bonus && bonus->panPoint) rm->SpawnPan(flat(*bonus->panPoint), 0.0f);
    if (ui && ui->stageText) ui->stageText->text = "BONUS STAGE";
    // The bonus stage runs no variant decision and has no darkness of its own.
    hideBlackOut();
    gm->blackOutStage = false;
    gm->stickyWallStage = false;
    if (engine::SceneObject* old = hint_.get()) old->setActive(false);
    hint_ = {};
    if (ui) ui->ShowBanner(BannerFor(true, false, false));
}

void StageManager::hideBlackOut() {
    if (UIBlackOut* overlay = UIManager::Instance()->uiBlackOut.get()) overlay->object().setActive(false);
    setShown(ResourceManager::Instance()->blackout.get(), false);
}

// Starts a stage by index without touching the progress. Pan, hint, banner and variant decision
// belong to the other overload, so the black-out and sticky-wall flags are recorded as they stand.
void StageManager::StartStage(int index) {
    respawned = false;
    currentStage = index;
    if (!stage.at(index)) {
        startRoutine(LoadStage(index, true));
    } else {
        stage[index]->setActive(true);
    }
    for (int i = 0; i < nextStageLoaded; ++i) {
        const int j = index + 1 + i;
        try {
            // Unlike the progress-based look-ahead this one does not wrap: from index 203 it
            // prepares 204, then at(205) throws and the handler ends the loop.
            if (!stage.at(j)) startRoutine(LoadStage(j, false));
        } catch (const std::exception& failure) {
            QAV::LogWarning(std::string(failure.what()) + " | Therefore break the loop");
            break;
        }
    }
    RespawnPlayer(currentStage);
    SetMagnet(currentStage);
    if (UIGameplay* ui = gameplayScreen(); ui && ui->stageText) {
        ui->stageText->text = "STAGE " + std::to_string(currentStage + 1);
    }
    GameManager* gm = GameManager::Instance();
    engine().record("stage_start", {{"stage", currentStage + 1},
                                    {"bonus", false},
                                    {"progress", ls},
                                    {"blackOut", gm->blackOutStage},
                                    {"stickyWall", gm->stickyWallStage},
                                    {"magnet", gm->isMagnetWorld}});
}

// The stage comes from currentStage and not from the argument, so callers set currentStage and
// have the copy made first.
void StageManager::RespawnPlayer(int /*index*/) {
    QAV::Log("Respawning Player...");
    ResourceManager* rm = ResourceManager::Instance();
    GameManager* gm = GameManager::Instance();
    StageData* data = stageData[currentStage].get();
    if (data && data->startPoint) {
        rm->SpawnHand(flat(*data->startPoint), 0.0f);
        if (Hand* hand = rm->handProp.get()) hand->Spawn();
    } else {
        QAV::LogWarning("Stage " + std::to_string(currentStage + 1) + " has no start point for the hand");
    }
    if (UIGameplay* ui = gameplayScreen()) {
        ui->EnableSkipButton(gm->CanDoSkipLevel());
        ui->EnableBlackoutButton(gm->CanDoLightOn() && gm->blackOutStage && !gm->lightOn);
    }
}

// Switches off the first active copy it meets and stops, which relies on at most one stage being
// shown. The slot keeps its reference, so a later start can show the same copy.
void StageManager::DespawnStage() {
    for (auto& copy : stage) {
        if (copy && copy->activeSelf()) {
            copy->setActive(false);
            return;
        }
    }
}

void StageManager::SpawnBonusStage() {
    if (bonusStage) bonusStage->setActive(true);
    if (StageBonus* bonus = bonusStageData.get()) bonus->EnableStage();
}

void StageManager::DespawnBonusStage() {
    if (bonusStage) bonusStage->setActive(false);
    // The routines of the bonus stage are stopped explicitly along with hiding it, so its running
    // sequence does not carry on into the next stage.
    if (StageBonus* bonus = bonusStageData.get()) bonus->stopAllRoutines();
}

// Rebuilds the shared magnet list from nothing, the stage's magnets first and the egg's after
// them, so magnets of the previous stage drop out.
void StageManager::SetMagnet(int index) {
    GameManager* gm = GameManager::Instance();
    gm->magnets.clear();
    StageData* data = stageData.at(index).get();
    if (data) {
        // Init() has to run before the loop reads data->magnets.
        data->Init();
        for (const auto& m : data->magnets) {
            gm->magnets.push_back(m);
            if (m && m->MagneticPole == Magnet::Pole::South) m->isMagnetActive = false;
        }
    }
    if (engine::SceneObject* egg = ResourceManager::Instance()->egg.get()) {
        // The egg is hidden at every stage start; its magnets count by their own
        // active flags below the egg, or no magnet world would ever move it.
        for (Magnet* m : egg->getComponentsInChildren<Magnet>(true)) {
            if (activeBelow(m->object(), *egg)) gm->magnets.push_back(m->ref<Magnet>());
        }
    }
    gm->magnetLength = static_cast<int>(gm->magnets.size());
    // Only the stage's own data decides this; magnets on the egg alone do not make a magnet world.
    gm->isMagnetWorld = data && data->isMagnet;
}

// Relies on SetMagnet having run for currentStage. Adding to the list here would enter the same
// magnets twice.
void StageManager::RefreshMagnet() {
    StageData* data = stageData.at(currentStage).get();
    if (!data) return;
    // The list made at the stage start already holds these magnets (and the egg's)
    // once; a new egg only switches the South ones off again.
    for (const auto& m : data->magnets) {
        if (m && m->MagneticPole == Magnet::Pole::South) m->isMagnetActive = false;
    }
}

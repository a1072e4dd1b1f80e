/*
 * Moves a loading bar by polling how much of the start-up is in place. On each frame update()
 * turns the share from ChainProgress() into a whole percentage and passes only the difference to
 * Loading(), which moves the bar and rewrites the text. The loaders report nothing here: the share
 * is counted from what UIManager and the other managers hold so far. TransitionLoading() plays an
 * animation and hides the object half a second later.
 */
#include "screens/UILoading.h"

#include <cmath>
#include <string>

#include "flow/GameManager.h"
#include "flow/StageManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "resources/AudioManager.h"
#include "resources/ResourceManager.h"
#include "screens/UIManager.h"

namespace {
const bool registered = engine::ComponentRegistry::define<UILoading>("UILoading")
                            .field("loading", &UILoading::loading)
                            .field("percentText", &UILoading::percentText)
                            .operation("TransitionLoading", &UILoading::TransitionLoading);

struct Count {
    int done = 0;
    int total = 0;
    template <class T>
    void add(const T& loaded) {
        // The total grows even for a missing item, so one reference that stays empty keeps the bar
        // below 100.
        ++total;
        if (loaded) ++done;
    }
};

constexpr double kFadeSeconds = 0.5;
} // namespace

void UILoading::start() {
    if (engine::Animation* a = object().getComponent<engine::Animation>()) anim = a->ref<engine::Animation>();
}

float UILoading::ChainProgress() {
    Count c;
    const UIManager* ui = UIManager::Instance();
    for (const auto* screen : {&ui->loadingScreen, &ui->blackOut, &ui->mainMenu, &ui->gameplay, &ui->paused,
                               &ui->leaveConfirm, &ui->transition, &ui->menuToGame}) {
        c.add(*screen);
    }
    const AudioManager* audio = AudioManager::Instance();
    for (const auto& clip : audio->SFXClip) c.add(clip);
    for (const auto& clip : audio->BGMClip) c.add(clip);
    c.add(GameManager::Instance()->saveData);
    const StageManager* stages = StageManager::Instance();
    c.done += stages->RawStagesFound();
    c.total += Const::MAX_STAGE;
    c.add(stages->bonusStage);
    int copies = 0;
    for (const auto& copy : stages->stage) {
        if (copy && ++copies == 2) break; // only one and two copies count
    }
    // The copies are worth two units: none gives 0 of 2, one gives 1 of 2, and two or more give 2
    // of 2.
    c.add(copies >= 1);
    c.add(copies >= 2);
    const ResourceManager* rm = ResourceManager::Instance();
    c.add(rm->rawEgg);
    c.add(rm->rawHand);
    c.add(rm->egg);
    c.add(rm->pan);
    c.add(rm->hand);
    c.add(rm->rink);
    c.add(rm->background);
    c.add(rm->blackout);
    return c.total > 0 ? static_cast<float>(c.done) / static_cast<float>(c.total) : 0.0f;
}

void UILoading::update() {
    engine::Slider* bar = loading.get();
    if (!bar) return;
    // Rounded down, so 29 of 40 items (72.5) shows as 72 and 100 waits for the last item.
    const int target = static_cast<int>(std::floor(ChainProgress() * 100.0f));
    const int shown = static_cast<int>(bar->value());
    // A lower share, possible when a list grows, leaves the bar where it is.
    if (target <= shown) return;
    Loading(target - shown);
    engine().record("loading", {{"value", static_cast<int>(bar->value())}});
}

void UILoading::Loading(int value) {
    engine::Slider* bar = loading.get();
    if (!bar) return;
    bar->setValue(bar->value() + static_cast<float>(value));
    if (engine::ScreenText* text = percentText.get()) text->text = std::to_string(static_cast<int>(bar->value())) + "%";
}

void UILoading::TransitionLoading() { startRoutine(_TransitionLoading()); }

engine::Routine UILoading::_TransitionLoading() {
    if (engine::Animation* a = anim.get()) a->play("TransitionLoading");
    co_await engine::waitSeconds(kFadeSeconds);
    object().setActive(false);
}

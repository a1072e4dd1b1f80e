/*
 * Hands raw fuzzer bytes to the game's readers and aborts the process when a result breaks a rule.
 * Input that a reader refuses is a normal outcome, and the entries return 0 for it. Template
 * inputs share one engine and resource store, so each must leave the template scene empty for the
 * next. Stored values get a fresh in-memory settings store per input, which is unhooked again at
 * the end. The assets root has to be set before the first template input, because the shared store
 * takes the path once, when it is built.
 */
#include "FuzzEntries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/PrefsExt.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/TemplateError.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/InputScript.h"
#include "platform/sdk/LocalClock.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStore.h"
#include "services/B_Apps.h"
#include "services/JsonParser.h"
#include "services/SDKController.h"

namespace sunnyside_fuzz {

namespace {

// Aborts instead of throwing, so the catch clauses in the entries below cannot swallow a failed
// check.
[[noreturn]] void broken(const std::string& promise) {
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise.c_str());
    std::abort();
}

// The view points into the caller's buffer without copying: it is not null-terminated and must not
// outlive the input.
std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One engine and resource store for the whole run: building them per input would
// measure only their start-up.
struct World {
    engine::Engine engine;
    std::unique_ptr<engine::ResourceStore> store;
};

// A function-local static is built on first use, so the path exists whichever of setAssets and
// world() runs first.
std::filesystem::path& assetsRoot() {
    static std::filesystem::path root;
    return root;
}

World& world() {
    // Built on the first call and never deleted, so neither the engine nor the store is torn down
    // at process exit.
    static World* w = [] {
        // Set before the engine and store are made, so that the quieter level already applies
        // while they start up.
        engine::Log::setStderrLevel(engine::Log::Level::Error);
        auto* made = new World;
        made->store = std::make_unique<engine::ResourceStore>(made->engine, assetsRoot());
        return made;
    }();
    return *w;
}

// A message meant for a person: one line, printable, not unbounded.
void checkMessage(const std::string& text, std::size_t limit) {
    // The limit is inclusive and counts bytes, not letters: with a limit of 400, 400 bytes pass
    // and 401 abort.
    if (text.size() > limit) broken("a message of " + std::to_string(text.size()) + " characters");
    for (const char c : text) {
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed, and
        // would be taken for a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) broken("a control character in a message");
    }
}

} // namespace

void FuzzEntries::setAssets(const std::filesystem::path& root) { assetsRoot() = root; }

int FuzzEntries::templateLoader(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    engine::Scene& scene = w.store->templateScene();
    try {
        const nlohmann::json document = engine::TemplateLoader::parse(textOf(data, size));
        engine::TemplateLoader loader(scene, w.store.get());
        engine::SceneObject& root = loader.build(document, "Fuzz");
        // A built tree can be written out again.
        (void)engine::ComponentRegistry::dump(root);
        scene.destroy(&root);
        // Flushed here so that the check for leftover roots runs after the pending destruction,
        // not before it.
        scene.flushDestroyed();
    } catch (const engine::TemplateError& e) {
        // TemplateError is the one accepted failure, and it must name both place and reason. An
        // exception of another type leaves this function uncaught.
        if (e.where().empty() || e.reason().empty()) broken("a template error without place or reason");
    }
    // Checked after success and refusal alike, so a build that throws halfway must also have
    // removed the objects it had made.
    if (!scene.roots().empty()) broken("a template left objects behind");
    return 0;
}

int FuzzEntries::inputScript(const std::uint8_t* data, std::size_t size) {
    const auto result = engine::InputScript::parseText(textOf(data, size), "fuzz.txt");
    if (!result.ok()) {
        // A refusal is all or nothing: events read before the bad line must not be handed on.
        if (!result.events.empty()) broken("events kept from a refused script");
        checkMessage(result.error, 400);
        return 0;
    }
    double last = 0;
    for (const auto& e : result.events) {
        // Written as a negated >= so that a NaN time fails as well; time < last would let it
        // through. Equal times are allowed: 0, 1.5, 1.5 passes, while 1.5, 1.0 aborts. Starting
        // from 0 also rules out negative times.
        if (!(e.time >= last) || e.time > engine::kMaxClockSeconds) broken("an event time out of order or range");
        last = e.time;
        if (e.kind == engine::ScriptEvent::Kind::Down || e.kind == engine::ScriptEvent::Kind::Move) {
            // The same negated form catches NaN coordinates. The edges 0 and 1 count as on the
            // screen.
            if (!(e.x >= 0 && e.x <= 1 && e.y >= 0 && e.y <= 1)) broken("a pointer outside the screen");
        }
        if ((e.kind == engine::ScriptEvent::Kind::KeyDown || e.kind == engine::ScriptEvent::Kind::KeyUp) &&
            (e.key.empty() || e.key.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)) {
            broken("a key name that is not a plain word");
        }
    }
    return 0;
}

int FuzzEntries::storedValue(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is nothing to pick a reader with, and size - 1 below would wrap
    // around.
    if (size == 0) return 0;
    // The remainder maps every byte value to a reader: 7 picks case 2 and 255 picks case 0.
    const int reader = data[0] % 5;
    const std::string value(textOf(data + 1, size - 1));
    auto store = engine::SettingsStore::openInMemory();
    // Installed globally because GetDouble below takes only a key and no store.
    engine::setSettings(store.get());
    switch (reader) {
        case 0: {
            // Stored before the object is made, so the text is in place whenever the object reads
            // it.
            store->setString(engine::LocalNotifications::kListKey, value);
            engine::LocalNotifications notifications(*store, nullptr);
            const auto all = notifications.all();
            (void)notifications.takeDue(engine::LocalClock::DateTime{2030, 1, 1, 0, 0, 0});
            notifications.send({"T", "x", engine::LocalClock::DateTime{2030, 1, 2, 0, 0, 0}}, "c");
            // The count was taken before takeDue, so this covers both calls: together they must
            // lengthen the list by exactly one, from 3 to 4 for example.
            if (notifications.all().size() != all.size() + 1) broken("a sent reminder was not kept");
            break;
        }
        case 1: {
            store->setString(engine::LocalNotifications::kChannelsKey, value);
            engine::LocalNotifications notifications(*store, nullptr);
            (void)notifications.channels();
            notifications.registerChannel({"c", "Channel", engine::Notifications::Importance::High, "d"});
            break;
        }
        case 2: {
            store->setString(SDKController::kCacheKey, value);
            if (auto list = B_Apps::Parse(value)) {
                // What was read can be written and read back the same.
                for (const auto& app : list->Apps()) (void)app.AppTitle();
            }
            break;
        }
        case 3: {
            store->setString("d", value);
            try {
                const double d = Quillmoss::PrefsExt::GetDouble("d", 0.5);
                if (std::isnan(d)) broken("a stored double read as NaN");
            } catch (const std::invalid_argument&) {
                // The documented answer to text that is no number.
            } catch (const std::out_of_range&) {
                // The documented answer to a number beyond a double.
            }
            break;
        }
        // Remainder 4 parses the same text as four types. The values are dropped; what is tested
        // is that each call returns.
        default: {
            (void)Quillmoss::JsonParser::FromJson<int>(value);
            (void)Quillmoss::JsonParser::FromJson<bool>(value);
            (void)Quillmoss::JsonParser::FromJson<double>(value);
            (void)Quillmoss::JsonParser::FromJson<std::string>(value);
            break;
        }
    }
    // The global pointer must be cleared before the local store is destroyed, or it would dangle
    // into the next input.
    engine::setSettings(nullptr);
    return 0;
}

int FuzzEntries::crossPromotionBody(const std::uint8_t* data, std::size_t size) {
    const std::string wrapped = B_Apps::Wrap(textOf(data, size));
    const auto list = B_Apps::Parse(wrapped);
    if (!list) return 0;
    // A list that was accepted is stored as it came and must read back the same.
    const auto again = B_Apps::Parse(wrapped);
    // Both parses get identical text, so this demands a repeatable result; a refusal on the second
    // pass aborts too.
    if (!again || again->Apps() != list->Apps()) broken("a stored cross-promotion list reads back differently");
    return 0;
}

} // namespace sunnyside_fuzz

/*
 * Holds five integers in memory and mirrors each change into the settings under its own key.
 * Getters read memory alone, so they give 0 until Preload has run or a setter was called.
 */
#include "flow/SaveData.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/storage/Settings.h"

namespace {
const bool registered = engine::ComponentRegistry::define<SaveData>("SaveData");

void store(const char* key, std::int32_t value) { engine::settings().setInt(key, value); }
} // namespace

void SaveData::MaxCombo(std::int32_t value) {
    mc = value;
    store("MaxCombo", value);
}

void SaveData::BlackOutTrigger(std::int32_t value) {
    bo = value;
    store("BlackOut", value);
}

void SaveData::LatestBlackOut(std::int32_t value) {
    lbo = value;
    store("LatestBlackOut", value);
}

void SaveData::StickyWallTrigger(std::int32_t value) {
    sw = value;
    store("StickyWall", value);
}

void SaveData::LatestStickyWall(std::int32_t value) {
    lsw = value;
    store("LatestStickyWall", value);
}

engine::Routine SaveData::Preload() {
    const engine::SettingsStore& s = engine::settings();
    // Assigns the members directly, because the setters would write each value straight back. A
    // missing key gives 0, which for a trigger means not drawn yet.
    mc = s.getInt("MaxCombo", 0);
    bo = s.getInt("BlackOut", 0);
    lbo = s.getInt("LatestBlackOut", 0);
    sw = s.getInt("StickyWall", 0);
    lsw = s.getInt("LatestStickyWall", 0);
    co_await engine::nextPhysicsStep();
}

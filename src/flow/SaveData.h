#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// The game's persisted records and special-stage counters. Each value is kept in
// memory and written through to the stored settings the moment it changes.
class SaveData : public engine::Component {
public:
    // The best bonus-stage combo ("MaxCombo").
    std::int32_t MaxCombo() const { return mc; }
    void MaxCombo(std::int32_t value);
    // The count of won stages at which a black-out stage comes ("BlackOut"); 7 to 9 once drawn.
    std::int32_t BlackOutTrigger() const { return bo; }
    void BlackOutTrigger(std::int32_t value);
    // Won normal stages that were not sticky-wall stages ("LatestBlackOut").
    std::int32_t LatestBlackOut() const { return lbo; }
    void LatestBlackOut(std::int32_t value);
    // The count at which a sticky-wall stage comes ("StickyWall"); 4 to 6 once drawn.
    std::int32_t StickyWallTrigger() const { return sw; }
    void StickyWallTrigger(std::int32_t value);
    // Won normal stages that were not black-out stages ("LatestStickyWall").
    std::int32_t LatestStickyWall() const { return lsw; }
    void LatestStickyWall(std::int32_t value);

    // Reads all five values, then waits one physics step.
    engine::Routine Preload();

private:
    std::int32_t mc = 0;
    std::int32_t bo = 0;
    std::int32_t lbo = 0;
    std::int32_t sw = 0;
    std::int32_t lsw = 0;
};

/*
 * Registers a stage's settings as component fields and gathers the magnets beneath its root into a
 * list of references.
 */
#include "flow/StageData.h"

#include "platform/core/ComponentRegistry.h"
#include "playfield/Magnet.h"

namespace {
const bool registered = engine::ComponentRegistry::define<StageData>("StageData")
                            .field("startPoint", &StageData::startPoint)
                            .field("endPoint", &StageData::endPoint)
                            .field("panPoint", &StageData::panPoint)
                            .field("isWater", &StageData::isWater)
                            .field("isMagnet", &StageData::isMagnet);
}

void StageData::Init() {
    // Cleared first so that a repeated call rebuilds the list instead of adding each magnet twice.
    magnets.clear();
    for (Magnet* m : object().getComponentsInChildren<Magnet>()) magnets.push_back(m->ref<Magnet>());
}

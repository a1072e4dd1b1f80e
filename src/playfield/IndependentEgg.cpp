#include "playfield/IndependentEgg.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace {

const bool registered =
    engine::ComponentRegistry::define<IndependentEgg>("IndependentEgg").field("child", &IndependentEgg::child);

} // namespace

void IndependentEgg::start() {
    childLocalPos.emplace();
    childLocalPos->reserve(child.size());
    for (const auto& part : child) childLocalPos->push_back(part ? part->localPosition() : engine::Vec3{});
}

void IndependentEgg::onEnable() {
    if (!childLocalPos) return;
    for (std::size_t i = 0; i < child.size() && i < childLocalPos->size(); ++i) {
        if (!child[i]) continue;
        child[i]->setLocalPosition((*childLocalPos)[i]);
        child[i]->setLocalRotation(0);
    }
}

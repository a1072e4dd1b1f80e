/*
 * Computes where a screen element lies from its parent's placement, its anchors, size and pivot,
 * and its object's local position and scale. The placement returned serves in turn as the parent
 * of the element's children, which is how scales build up down the tree.
 */
#include "platform/ui/ScreenRect.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<ScreenRect>("ScreenRect")
                            .field("anchorMin", &ScreenRect::anchorMin)
                            .field("anchorMax", &ScreenRect::anchorMax)
                            .field("pivot", &ScreenRect::pivot)
                            .field("size", &ScreenRect::size)
                            .field("position", &ScreenRect::position);
} // namespace

void ScreenRect::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    size = {0, 0};
    position = {0, 0};
}

ScreenPlacement ScreenRect::place(const ScreenPlacement& parent) const {
    const ScreenBox& p = parent.local;
    const Vec2 lo{p.x + anchorMin.x * p.w, p.y + anchorMin.y * p.h};
    const Vec2 hi{p.x + anchorMax.x * p.w, p.y + anchorMax.y * p.h};
    const Vec2 span = hi - lo;
    // Across a parent 800 wide, anchors 0 and 1 with size -40 give 760; equal anchors give a zero
    // span, leaving the size itself.
    const Vec2 extent = span + size;
    const Vec2 shift = object().localPosition().xy();
    const Vec2 at{lo.x + span.x * pivot.x + position.x + shift.x, lo.y + span.y * pivot.y + position.y + shift.y};

    ScreenPlacement out;
    out.local = {at.x - extent.x * pivot.x, at.y - extent.y * pivot.y, extent.x, extent.y};
    const Vec3 s = object().localScale();
    // Scaling about `at` in the parent's units, then the parent's own mapping.
    out.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    // Chosen so that the pivot point stays put: with at.x = 400, s.x = 0.5 and an unscaled parent
    // at 0, the offset is 200, and 200 + 400 * 0.5 is 400 again.
    out.offset = {parent.offset.x + parent.scale.x * at.x * (1.0f - s.x),
                  parent.offset.y + parent.scale.y * at.y * (1.0f - s.y)};
    return out;
}

} // namespace engine

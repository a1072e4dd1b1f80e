#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/ScreenPlacement.h"

namespace engine {

// The rectangle of a screen element, laid out inside its parent's rectangle (the
// canvas itself at the top), in canvas units with y up:
// - `anchorMin` and `anchorMax` (0..1 of the parent's box) mark the part of the
//   parent the element is tied to: equal anchors pin a point, different ones
//   stretch the element with its parent;
// - `size` is added to the span between the anchors (the whole size for pinned
//   anchors, a margin for stretched ones);
// - `pivot` (0..1 of the element's own box) is the point placed at the anchors'
//   reference point plus `position`.
// The object's own local position is added to `position` and its local scale
// scales the element and its children about the pivot, so tweens and animations
// that move or scale the object move or scale what it shows.
class ScreenRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 position{0, 0};

    // Sets both anchors to the whole parent and the margins to zero.
    void stretchToParent();

    // The placement of this element inside a parent placed at `parent`.
    ScreenPlacement place(const ScreenPlacement& parent) const;
};

} // namespace engine

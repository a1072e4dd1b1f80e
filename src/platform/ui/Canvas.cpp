#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/ScreenControl.h"
#include "platform/ui/ScreenRect.h"

namespace engine {

namespace {
const bool registered = ComponentRegistry::define<Canvas>("Canvas")
                            .field("referenceResolution", &Canvas::referenceResolution)
                            .field("sortingOrder", &Canvas::sortingOrder)
                            .field("capturesInput", &Canvas::capturesInput);

// An element's placement inside its parent's: by its first enabled ScreenRect, else the parent's own.
ScreenPlacement placeIn(const SceneObject& object, const ScreenPlacement& parent) {
    for (const auto& c : object.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* rect = dynamic_cast<ScreenRect*>(c.get())) return rect->place(parent);
    }
    return parent;
}

void walk(SceneObject& object, const ScreenPlacement& parent, Color tint, std::vector<Canvas::Entry>& out) {
    const ScreenPlacement placement = placeIn(object, parent);
    for (const auto& c : object.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* control = dynamic_cast<ScreenControl*>(c.get()))
            tint = RenderContext::multiply(tint, control->stateTint());
    }
    out.push_back({&object, placement, tint});
    for (const auto& child : object.children()) {
        if (child->activeInHierarchy() && !child->isDestroyed()) walk(*child, placement, tint, out);
    }
}

} // namespace

float Canvas::unitPixels(float screenWidth) const {
    const float ref = referenceResolution.x > 0 ? referenceResolution.x : 1080.0f;
    return screenWidth > 0 ? screenWidth / ref : 1.0f;
}

ScreenBox Canvas::bounds(float screenWidth, float screenHeight) const {
    const float k = unitPixels(screenWidth);
    return {0, 0, screenWidth / k, screenHeight / k};
}

std::vector<Canvas::Entry> Canvas::layout(float screenWidth, float screenHeight) const {
    std::vector<Entry> out;
    ScreenPlacement root;
    root.local = bounds(screenWidth, screenHeight);
    // The canvas object itself fills the canvas; its children lay out inside.
    out.push_back({&object(), root, Color::white()});
    for (const auto& child : object().children()) {
        if (child->activeInHierarchy() && !child->isDestroyed()) walk(*child, root, Color::white(), out);
    }
    return out;
}

ScreenPlacement Canvas::placementOf(const SceneObject& target, float screenWidth, float screenHeight) const {
    ScreenPlacement placement;
    placement.local = bounds(screenWidth, screenHeight);
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &target; o && o != &object(); o = o->parent()) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) placement = placeIn(**it, placement);
    return placement;
}

Vec2 Canvas::toPixel(Vec2 point, const PixelRect& picture, float unitPixels) {
    return {picture.x + point.x * unitPixels, picture.y + picture.h - point.y * unitPixels};
}

Canvas* Canvas::drawingCanvasOf(const SceneObject& object) {
    Canvas* found = nullptr;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>()) found = c;
    }
    return found;
}

PixelRect Canvas::toPixels(const ScreenBox& box, const PixelRect& picture, float unitPixels) {
    return {picture.x + box.x * unitPixels, picture.y + picture.h - (box.y + box.h) * unitPixels, box.w * unitPixels,
            box.h * unitPixels};
}

namespace {

// Every canvas in existence, of any scene, in no particular order: the drawing
// order is made from these instead of from every component of the scene.
std::vector<Canvas*>& allCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// The last answer of inDrawingOrder, kept until the scene's structure changes.
// The sorting orders are plain fields, so they are compared on every call.
struct DrawingOrder {
    const Scene* scene = nullptr;
    std::uint64_t version = 0;
    std::vector<Canvas*> created; // creation order
    std::vector<Canvas*> sorted;
    std::vector<Canvas*> previous; // the order before the last remake, for walks still over it
    std::vector<int> orders;       // the sorting order of each of `sorted` when sorted
    std::vector<Canvas*> scratch;
};

DrawingOrder& drawingOrder() {
    static DrawingOrder cache;
    return cache;
}

// The canvases of `scene` that draw on their own, in creation order.
void collectTopCanvases(const Scene& scene, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* canvas : allCanvases()) {
        // Components get their creation order when they join a scene's objects.
        if (canvas->creationOrder() == 0 || &canvas->scene() != &scene) continue;
        if (canvas->isDestroyed() || !canvas->isActiveAndEnabled()) continue;
        bool nested = false;
        for (SceneObject* p = canvas->object().parent(); p && !nested; p = p->parent())
            nested = p->getComponent<Canvas>() != nullptr;
        if (!nested) out.push_back(canvas);
    }
    std::sort(out.begin(), out.end(),
              [](const Canvas* a, const Canvas* b) { return a->creationOrder() < b->creationOrder(); });
}

} // namespace

Canvas::Canvas() { allCanvases().push_back(this); }

Canvas::~Canvas() {
    auto& canvases = allCanvases();
    canvases.erase(std::remove(canvases.begin(), canvases.end(), this), canvases.end());
    // A freed canvas must not be handed out again from the kept order.
    drawingOrder().scene = nullptr;
}

std::span<Canvas* const> Canvas::inDrawingOrder(const Scene& scene) {
    DrawingOrder& cache = drawingOrder();
    if (cache.scene != &scene || cache.version != scene.structureVersion()) {
        cache.scene = &scene;
        cache.version = scene.structureVersion();
        // Most structure changes (eggs thrown and caught) leave the canvases as they were.
        collectTopCanvases(scene, cache.scratch);
        if (cache.scratch != cache.created) {
            std::swap(cache.created, cache.scratch);
            cache.orders.clear(); // sorts afresh below
        }
    }
    bool sorted = cache.orders.size() == cache.sorted.size() && cache.sorted.size() == cache.created.size();
    for (std::size_t i = 0; sorted && i < cache.sorted.size(); ++i)
        sorted = cache.sorted[i]->sortingOrder == cache.orders[i];
    if (!sorted) {
        std::vector<Canvas*> next = cache.created;
        // Creation order already; the sort keeps it among equal sorting orders.
        std::stable_sort(next.begin(), next.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        cache.previous = std::move(cache.sorted);
        cache.sorted = std::move(next);
        cache.orders.clear();
        for (const Canvas* c : cache.sorted) cache.orders.push_back(c->sortingOrder);
    }
    return cache.sorted;
}

} // namespace engine

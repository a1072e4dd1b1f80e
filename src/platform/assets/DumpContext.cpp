/*
 * Turns an object into a slash-separated path by climbing its parents, either up to the dump's
 * root or to the top.
 */
#include "platform/assets/DumpContext.h"

#include <vector>

#include "platform/core/SceneObject.h"

namespace engine {

std::optional<std::string> DumpContext::pathOf(const SceneObject* object) const {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = object; o; o = o->parent()) {
        if (o == root_) {
            std::string path;
            // The chain was gathered from the object upwards, so it is read backwards: {Wheel,
            // Body} becomes "Body/Wheel".
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                if (!path.empty()) path += '/';
                path += (*it)->name();
            }
            return path;
        }
        chain.push_back(o);
    }
    // A null object ends here too.
    return std::nullopt;
}

std::string DumpContext::scenePathOf(const SceneObject* object) {
    std::string path;
    for (const SceneObject* o = object; o; o = o->parent()) path = "/" + o->name() + path;
    return path;
}

} // namespace engine

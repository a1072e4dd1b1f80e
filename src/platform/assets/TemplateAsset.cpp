/*
 * Looks the path up afresh on each call, in whichever store is then current.
 */
#include "platform/assets/TemplateAsset.h"

#include "platform/assets/ResourceStore.h"

namespace engine {

Template* TemplateAsset::get() const {
    if (path.empty()) return nullptr;
    ResourceStore* store = ResourceStore::current();
    return store ? store->findTemplate(path) : nullptr;
}

} // namespace engine

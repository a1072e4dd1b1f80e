/*
 * Looks up one template in an asset folder and prints its root as indented JSON, returning 0 when
 * it was printed and 1 otherwise, with a headless engine and a resource store that live only for
 * this one call.
 */
#include "platform/TemplateDump.h"

#include <ostream>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/ResourceStore.h"
#include "platform/Template.h"

namespace engine {

int TemplateDump::run(const std::filesystem::path& assets, std::string_view path, std::ostream& out,
                      std::ostream& err) {
    Engine engine;
    engine.setHeadless(true);
    int status = 1;
    {
        // The inner scope destroys the store before the engine it was built on is shut down.
        ResourceStore store(engine, assets);
        ResourceStore::setCurrent(&store);
        if (const Template* t = store.findTemplate(path)) {
            out << ComponentRegistry::dump(t->root()).dump(2) << "\n";
            status = 0;
        } else if (!store.fileOf(path, AssetKind::Template)) {
            err << "sunnyside: --dump-template: there is no template \"" << path << "\" in " << assets.string() << "\n";
        }
        // A broken file has been reported through the log already.
        ResourceStore::setCurrent(nullptr);
    }
    engine.shutdown();
    return status;
}

} // namespace engine

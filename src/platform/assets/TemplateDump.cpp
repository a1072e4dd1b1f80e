/*
 * Loads one template in a headless engine and prints it as indented JSON. The registry's dump
 * holds its keys in sorted order, so the helpers rebuild it object by object, down through the
 * children, in the order of the template format. The status stays 1 unless the tree was printed.
 */
#include "platform/assets/TemplateDump.h"

#include <ostream>
#include <string>

#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Goes through text because the two JSON types store objects differently; keys nested inside the
// value stay sorted.
ordered_json plain(const json& v) { return ordered_json::parse(v.dump()); }

// A component as written in a file: type, enabled, then the fields in the order
// the type registered them.
ordered_json orderedComponent(const json& c) {
    ordered_json out = ordered_json::object();
    out["type"] = plain(c["type"]);
    if (c.contains("class")) out["class"] = plain(c["class"]);
    if (c.contains("enabled")) out["enabled"] = plain(c["enabled"]);
    // Without a registered type there is no field order to follow, so only the type, class and
    // enabled keys are printed.
    const ComponentType* type = c["type"].is_string() ? ComponentRegistry::find(c["type"].get<std::string>()) : nullptr;
    if (type) {
        for (const FieldInfo& f : type->fields) {
            if (c.contains(f.name)) out[f.name] = plain(c[f.name]);
        }
    }
    return out;
}

ordered_json orderedObject(const json& o) {
    ordered_json out = ordered_json::object();
    // Reading a missing key of a const json is undefined, so the dump must hold these keys, and
    // both lists below, for every object.
    for (const char* key : {"name", "tag", "active", "position", "rotation", "scale"}) out[key] = plain(o[key]);
    out["components"] = ordered_json::array();
    for (const json& c : o["components"]) out["components"].push_back(orderedComponent(c));
    out["children"] = ordered_json::array();
    for (const json& child : o["children"]) out["children"].push_back(orderedObject(child));
    return out;
}

} // namespace

int TemplateDump::run(const std::filesystem::path& assets, std::string_view path, std::ostream& out,
                      std::ostream& err) {
    Engine engine;
    engine.setHeadless(true);
    int status = 1;
    {
        // Scoped so that the store and its dormant scene are gone before the engine shuts down.
        ResourceStore store(engine, assets);
        ResourceStore::setCurrent(&store);
        if (Template* t = store.findTemplate(path)) {
            out << orderedObject(ComponentRegistry::dump(t->root())).dump(2) << "\n";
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

/*
 * Turns a call described in data into a call on a live component. The load step checks the JSON
 * and keeps the names, but leaves the target to a deferred lookup, so fire finds an object only
 * after the load context has run that work. An empty operation name stands for no call throughout:
 * load leaves it empty for null, fire returns on it and dump writes null.
 */
#include "platform/core/OperationCall.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace engine {

void OperationCall::fire(std::string_view source) const {
    if (empty()) return;
    SceneObject* o = target.get();
    if (!o || o->isDestroyed()) {
        Log::error(std::string(source) + ": the object for operation \"" + operation + "\" is gone");
        return;
    }
    // Calls at most one component, the first in list order that fits. One of the right type
    // without the operation is passed over and the search goes on.
    for (const auto& c : o->components()) {
        if (c->isDestroyed()) continue;
        if (!component.empty() && registeredNameOf(*c) != component) continue;
        const ComponentType* type = ComponentRegistry::typeOf(*c);
        if (!type || !type->operation(operation)) continue;
        Component* raw = c.get();
        // The operation may add or remove components on this object, so the loop must not go on
        // once it has run.
        runGuarded(std::string(source) + " " + operation, [&] { ComponentRegistry::invoke(*raw, operation); });
        return;
    }
    Log::error(std::string(source) + ": no component " +
               (component.empty() ? std::string() : "\"" + component + "\" ") + "on \"" + o->name() +
               "\" has the operation \"" + operation + "\"");
}

void FieldCodec<OperationCall>::load(OperationCall& out, const nlohmann::json& v, LoadContext& ctx,
                                     const std::string& where) {
    using field_detail::at;
    constexpr const char* expected = "an operation {\"ref\": path, \"component\": type, \"operation\": name} or null";
    out = {};
    if (v.is_null()) return;
    if (!v.is_object()) field_detail::mismatch(ctx, where, expected, v);
    std::string path;
    // Tells a missing "ref" from an empty path, which is accepted here and left to the lookup.
    bool hasRef = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        if (key == "ref") {
            if (!value.is_string())
                field_detail::mismatch(ctx, at(where, key), "a path below the template's root", value);
            path = value.get<std::string>();
            hasRef = true;
        } else if (key == "component") {
            if (!value.is_string()) field_detail::mismatch(ctx, at(where, key), "a component type name", value);
            out.component = value.get<std::string>();
            // Only the type name is checked while loading. An operation the type lacks shows up
            // when fire finds no match and logs it.
            if (!ComponentRegistry::find(std::string_view(out.component))) {
                ctx.fail(at(where, key), "unknown component type \"" + out.component + "\"");
            }
        } else if (key == "operation") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                field_detail::mismatch(ctx, at(where, key), "an operation name", value);
            }
            out.operation = value.get<std::string>();
        } else {
            ctx.fail(at(where, key), "unknown key \"" + key + "\" in an operation");
        }
    }
    if (!hasRef) ctx.fail(where, std::string("expected ") + expected + ", the \"ref\" key is missing");
    if (out.operation.empty())
        ctx.fail(where, std::string("expected ") + expected + ", the \"operation\" key is missing");
    // The lambda holds out by reference, so out must stay at the same address until the deferred
    // work runs. The path and where are its own copies.
    ctx.later([&out, &ctx, where, path = std::move(path)] { out.target = ctx.findObject(path, where).ref(); });
}

void FieldCodec<OperationCall>::copy(const OperationCall& from, OperationCall& to, const CopyContext& map) {
    FieldCodec<Ref<SceneObject>>::copy(from.target, to.target, map);
    to.component = from.component;
    to.operation = from.operation;
}

nlohmann::json FieldCodec<OperationCall>::dump(const OperationCall& value, const DumpContext& dc) {
    if (value.empty()) return nullptr;
    nlohmann::json out = field_detail::refJson(value.target.get(), dc, value.component);
    // Without a target the key is still written, as in {"ref": null, "operation": "PlayButton"}.
    if (out.is_null()) out = {{"ref", nullptr}};
    if (!value.component.empty()) out["component"] = value.component;
    out["operation"] = value.operation;
    return out;
}

} // namespace engine

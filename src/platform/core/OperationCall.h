#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"
#include "platform/core/Ref.h"

namespace engine {

class SceneObject;

// A named operation of a component (see ComponentRegistry::operation), for data
// to say what happens when something fires: a screen button's click, a switch's
// or slider's change. Written in a template as
//
//     {"ref": "Menu", "component": "UIMenu", "operation": "PlayButton"}
//
// "ref" is the object (a path below the template's root, as for any reference),
// "component" the registered type that has the operation (left out: the first
// component of the object that has it) and "operation" its name; null calls
// nothing. A copy of the template calls the copy of the object.
class OperationCall {
public:
    Ref<SceneObject> target;
    std::string component;
    std::string operation;

    bool empty() const { return operation.empty(); }

    // Calls the operation (guarded: a failure is logged and the caller goes on).
    // When the object is gone or has no such component with that operation, it
    // logs one error naming `source` and calls nothing. Nothing to call: nothing happens.
    void fire(std::string_view source) const;
};

template <>
struct FieldCodec<OperationCall> {
    static constexpr FieldKind kind = FieldKind::Operation;
    static void load(OperationCall& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where);
    static void copy(const OperationCall& from, OperationCall& to, const CopyContext& map);
    static nlohmann::json dump(const OperationCall& value, const DumpContext& dc);
};

} // namespace engine

#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/ScreenText.h"

// One layout of a review card: its root, its texts and its row of stars.
// In templates it is written as an object with any of these keys:
//
//   {"type": "Phone", "parent": {"ref": "Phone"},
//    "titleText": {"ref": "Phone/Title"}, "descText": {"ref": "Phone/Body"},
//    "nameText": {"ref": "Phone/Name"}, "dateText": {"ref": "Phone/Date"},
//    "starSprite": [{"ref": "Phone/Stars/1"}, ...]}
//
// A key left out stays empty (a layout may have no title); keys beginning with
// "$" are notes.
struct DeviceType {
    std::string type;
    engine::Ref<engine::SceneObject> parent;
    engine::Ref<engine::ScreenText> titleText;
    engine::Ref<engine::ScreenText> descText;
    engine::Ref<engine::ScreenText> nameText;
    engine::Ref<engine::ScreenText> dateText;
    // The star row, left to right.
    std::vector<engine::Ref<engine::ScreenImage>> starSprite;
};

namespace engine {

template <>
struct FieldCodec<DeviceType> {
    static constexpr FieldKind kind = FieldKind::Json;
    static void load(DeviceType& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where);
    static void copy(const DeviceType& from, DeviceType& to, const CopyContext& map);
    static nlohmann::json dump(const DeviceType& value, const DumpContext& dc);
};

} // namespace engine

/*
 * Reads, copies and writes one card layout for the component field system. Loading and dumping
 * both walk the same list of member names, so what one writes the other finds under the same keys,
 * while copying names each member itself. A member added to the struct therefore has to be added
 * in both places.
 */
#include "screens/DeviceType.h"

namespace engine {

namespace {

// Applies `f` to every member of a layout with its name in templates.
template <class Layout, class F>
void eachMember(Layout& d, F&& f) {
    f("type", d.type);
    f("parent", d.parent);
    f("titleText", d.titleText);
    f("descText", d.descText);
    f("nameText", d.nameText);
    f("dateText", d.dateText);
    f("starSprite", d.starSprite);
}

} // namespace

void FieldCodec<DeviceType>::load(DeviceType& out, const nlohmann::json& v, LoadContext& ctx,
                                  const std::string& where) {
    if (!v.is_object()) field_detail::mismatch(ctx, where, "a card layout {\"type\": ..., \"parent\": ..., ...}", v);
    // Starts from an empty layout, so keys left out do not keep values from an earlier load.
    out = DeviceType{};
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.key().empty() && it.key()[0] == '$') continue; // a note, as anywhere in a template
        bool known = false;
        // In place: references are resolved later and write into `out` itself.
        eachMember(out, [&](const char* name, auto& member) {
            // Runs once per member for each key; just the member whose name matches is loaded, by
            // the codec of its own type.
            if (it.key() != name) return;
            known = true;
            FieldCodec<std::remove_reference_t<decltype(member)>>::load(member, it.value(), ctx,
                                                                        field_detail::at(where, it.key()));
        });
        // A misspelt key such as "titletext" matches no member and is reported with its path, not
        // dropped silently.
        if (!known) ctx.fail(field_detail::at(where, it.key()), "unknown key \"" + it.key() + "\" in a card layout");
    }
}

void FieldCodec<DeviceType>::copy(const DeviceType& from, DeviceType& to, const CopyContext& map) {
    to.type = from.type;
    FieldCodec<Ref<SceneObject>>::copy(from.parent, to.parent, map);
    FieldCodec<Ref<ScreenText>>::copy(from.titleText, to.titleText, map);
    FieldCodec<Ref<ScreenText>>::copy(from.descText, to.descText, map);
    FieldCodec<Ref<ScreenText>>::copy(from.nameText, to.nameText, map);
    FieldCodec<Ref<ScreenText>>::copy(from.dateText, to.dateText, map);
    FieldCodec<std::vector<Ref<ScreenImage>>>::copy(from.starSprite, to.starSprite, map);
}

nlohmann::json FieldCodec<DeviceType>::dump(const DeviceType& value, const DumpContext& dc) {
    nlohmann::json out = nlohmann::json::object();
    eachMember(value, [&](const char* name, const auto& member) {
        // Members arrive as const references here, while the codecs are keyed on the bare type.
        out[name] = FieldCodec<std::remove_cvref_t<decltype(member)>>::dump(member, dc);
    });
    return out;
}

} // namespace engine

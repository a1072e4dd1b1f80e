#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace engine {

// The drawing layer of a world renderer. Layers draw in ascending number; the named
// ones are Background (-1), Default (0), Foreground (1) and UI (2), and any other
// whole number sorts among them by value. Templates write a name or a number.
struct SortingLayer {
    static constexpr int Background = -1;
    static constexpr int Default = 0;
    static constexpr int Foreground = 1;
    static constexpr int UI = 2;

    int id = Default;

    constexpr SortingLayer() = default;
    constexpr SortingLayer(int layer) : id(layer) {}
    constexpr operator int() const { return id; }

    // The layer of a name ("Background", "Default", "Foreground", "UI"); nothing otherwise.
    static std::optional<int> fromName(std::string_view name);
    // The name of a named layer, or empty.
    static std::string_view nameOf(int layer);
};

template <>
struct FieldCodec<SortingLayer> {
    static constexpr FieldKind kind = FieldKind::Int;
    static void load(SortingLayer& out, const nlohmann::json& v, LoadContext& ctx, const std::string& where) {
        if (v.is_string()) {
            if (auto layer = SortingLayer::fromName(v.get<std::string>())) {
                out.id = *layer;
                return;
            }
            ctx.fail(where, "unknown sorting layer " + v.dump() + " (known: Background, Default, Foreground, UI)");
        }
        int n = 0;
        FieldCodec<int>::load(n, v, ctx, where);
        out.id = n;
    }
    static void copy(const SortingLayer& from, SortingLayer& to, const CopyContext&) { to = from; }
    static nlohmann::json dump(const SortingLayer& value, const DumpContext&) {
        const std::string_view name = SortingLayer::nameOf(value.id);
        if (!name.empty()) return std::string(name);
        return value.id;
    }
};

} // namespace engine

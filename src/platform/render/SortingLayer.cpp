/*
 * Translates between layer names and numbers through one table, so both directions agree.
 */
#include "platform/render/SortingLayer.h"

namespace engine {

namespace {
struct NamedLayer {
    std::string_view name;
    int id;
};
constexpr NamedLayer kNamedLayers[] = {{"Background", SortingLayer::Background},
                                       {"Default", SortingLayer::Default},
                                       {"Foreground", SortingLayer::Foreground},
                                       {"UI", SortingLayer::UI}};
} // namespace

std::optional<int> SortingLayer::fromName(std::string_view name) {
    for (const auto& layer : kNamedLayers) {
        // Case matters: "background" is not found.
        if (layer.name == name) return layer.id;
    }
    return std::nullopt;
}

std::string_view SortingLayer::nameOf(int layer) {
    for (const auto& named : kNamedLayers) {
        if (named.id == layer) return named.name;
    }
    // A number without a name, such as 5, gives an empty view, and FieldCodec then writes the
    // number.
    return {};
}

} // namespace engine

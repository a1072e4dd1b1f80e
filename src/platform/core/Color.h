#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A colour with channels from 0 to 1. In templates it is written "#RRGGBB",
// "#RRGGBBAA" or [r, g, b] / [r, g, b, a].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // "#RRGGBB" or "#RRGGBBAA" (either case); nothing for any other text.
    static std::optional<Color> fromHex(std::string_view text) {
        if (text.size() != 7 && text.size() != 9) return std::nullopt;
        if (text[0] != '#') return std::nullopt;
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
            const int hi = hexDigit(text[i]);
            const int lo = hexDigit(text[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }

    // "#RRGGBBAA", each channel rounded to the nearest of 256 steps.
    std::string toHex() const {
        char out[10];
        std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", toByte(r), toByte(g), toByte(b), toByte(a));
        return out;
    }

private:
    static constexpr int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    static unsigned toByte(float v) {
        const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<unsigned>(c * 255.0f + 0.5f);
    }
};

} // namespace engine

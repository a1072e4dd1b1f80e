#include "platform/core/FieldBounds.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Whole numbers as plain digits (1000000), others in their shortest float form (3e+38).
std::string numberText(float value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15f)
        return std::to_string(static_cast<long long>(value));
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

} // namespace

bool FieldBounds::holds(float value) const { return std::isfinite(value) && value >= min && value <= max; }

void FieldBounds::check(float value, const LoadContext& ctx, const std::string& where) const {
    if (holds(value)) return;
    ctx.fail(where,
             "must be a number from " + numberText(min) + " to " + numberText(max) + ", got " + numberText(value));
}

// The place of a component is named only when it is out of bounds: checks run for
// every value of every template read.
void FieldBounds::check(const Vec2& value, const LoadContext& ctx, const std::string& where) const {
    if (!holds(value.x)) check(value.x, ctx, where + "/0");
    if (!holds(value.y)) check(value.y, ctx, where + "/1");
}

void FieldBounds::check(const Vec3& value, const LoadContext& ctx, const std::string& where) const {
    if (!holds(value.x)) check(value.x, ctx, where + "/0");
    if (!holds(value.y)) check(value.y, ctx, where + "/1");
    if (!holds(value.z)) check(value.z, ctx, where + "/2");
}

void FieldBounds::check(const std::vector<Vec2>& values, const LoadContext& ctx, const std::string& where) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!holds(values[i].x) || !holds(values[i].y)) check(values[i], ctx, where + "/" + std::to_string(i));
    }
}

} // namespace engine

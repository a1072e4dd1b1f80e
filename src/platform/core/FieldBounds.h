#pragma once

#include <string>
#include <vector>

#include "platform/assets/LoadContext.h"
#include "platform/core/Math.h"

namespace engine {

// The numbers a field may hold, checked as a template is read: every number of the
// field (both of a Vec2, each point of a list) must lie in [min, max]. Fields that
// reach the physics engine carry bounds, since values far outside what a game uses
// (a gravity scale of 3e38) make it stop the program.
struct FieldBounds {
    float min;
    float max;

    // Whether `value` is finite and in [min, max].
    bool holds(float value) const;
    void check(float value, const LoadContext& ctx, const std::string& where) const;
    void check(const Vec2& value, const LoadContext& ctx, const std::string& where) const;
    void check(const Vec3& value, const LoadContext& ctx, const std::string& where) const;
    void check(const std::vector<Vec2>& values, const LoadContext& ctx, const std::string& where) const;
};

} // namespace engine

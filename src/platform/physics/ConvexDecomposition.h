#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace engine {

// The most points of one convex piece (the physics engine's polygon limit).
constexpr int kMaxConvexPieceVertices = 8;

// Splits a simple polygon outline (either winding, open or closed) into convex
// counterclockwise pieces of at most maxVertices points each: ear clipping, then
// greedy merging of neighbours while the union stays convex. Repeated and
// collinear points are dropped. An outline with no area gives no pieces; one that
// crosses itself gives its convex hull.
std::vector<std::vector<Vec2>> decomposeConvex(const std::vector<Vec2>& outline, int maxVertices);

// The convex hull, counterclockwise, without collinear points.
std::vector<Vec2> convexHull(std::vector<Vec2> points);

// Twice the signed area (positive for counterclockwise).
float signedArea2(const std::vector<Vec2>& polygon);

} // namespace engine

/*
 * Splits an outline into convex, counterclockwise pieces of limited corner count. The outline is
 * cleaned and turned counterclockwise, then returned whole if it is already convex and small
 * enough; otherwise ear clipping cuts it into triangles, and neighbours are joined again while the
 * result stays convex. Triangles and pieces hold indices into one point list, so a shared edge is
 * found by comparing indices. When clipping gets stuck, the convex hull takes the outline's place.
 */
#include "platform/physics/ConvexDecomposition.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Twice the signed area of triangle o, a, b: positive when the path turns left at a. (0,0), (1,0),
// (0,1) gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Tolerance for "collinear", relative to the outline's size.
float collinearTolerance(const std::vector<Vec2>& pts) {
    float extent = 0;
    for (Vec2 p : pts) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    // Cross products grow with the square of lengths, and so does the tolerance: a largest
    // coordinate of 10 gives 1e-4. The inner floor keeps it at 1e-12 or more.
    return 1e-6f * std::max(extent * extent, 1e-6f);
}

// Drops repeated points (also a closing point equal to the first) and points on
// the straight line between their neighbours.
std::vector<Vec2> cleanOutline(const std::vector<Vec2>& outline) {
    std::vector<Vec2> pts;
    for (Vec2 p : outline) {
        // One non-finite coordinate discards the whole outline, and decomposeConvex() then returns
        // no pieces.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
        if (pts.empty() || Vec2::distance(pts.back(), p) > 1e-6f) pts.push_back(p);
    }
    while (pts.size() > 1 && Vec2::distance(pts.front(), pts.back()) <= 1e-6f) pts.pop_back();
    const float eps = collinearTolerance(pts);
    bool changed = true;
    // Removing a point gives its neighbours a new corner to test, so passes repeat until one
    // removes nothing.
    while (changed && pts.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            const Vec2 a = pts[(i + pts.size() - 1) % pts.size()];
            const Vec2 b = pts[i];
            const Vec2 c = pts[(i + 1) % pts.size()];
            // The dot product keeps the tip of a spike: (0,0), (2,0), (1,0) has cross 0 but dot
            // -2, so the path turns back there and the point stays.
            if (std::fabs(cross(a, b, c)) <= eps && Vec2::dot(b - a, c - b) >= 0) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // At index 0 this wraps around, and the loop's increment brings it back to 0.
                --i;
            }
        }
    }
    return pts;
}

bool isConvex(const std::vector<Vec2>& pts, float eps) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (cross(pts[i], pts[(i + 1) % pts.size()], pts[(i + 2) % pts.size()]) <= eps) return false;
    }
    return true;
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float eps) {
    // Needs a counterclockwise triangle. Points on the border, or outside it within the tolerance,
    // count as inside and so block an ear.
    return cross(a, b, p) >= -eps && cross(b, c, p) >= -eps && cross(c, a, p) >= -eps;
}

// Ear clipping on a counterclockwise outline; false when it finds no ear (the
// outline crosses itself).
bool triangulate(const std::vector<Vec2>& pts, float eps, std::vector<std::vector<int>>& triangles) {
    std::vector<int> ring(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) ring[i] = static_cast<int>(i);
    while (ring.size() > 3) {
        bool clipped = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const int ia = ring[(i + ring.size() - 1) % ring.size()];
            const int ib = ring[i];
            const int ic = ring[(i + 1) % ring.size()];
            const Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
            // A reflex or flat corner cannot be an ear.
            if (cross(a, b, c) <= eps) continue;
            bool empty = true;
            for (int j : ring) {
                if (j == ia || j == ib || j == ic) continue;
                if (insideTriangle(pts[j], a, b, c, eps)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            triangles.push_back({ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The ring has changed, so the search starts again from its first corner.
            break;
        }
        if (!clipped) return false;
    }
    // A flat last triangle is left out, yet the outline still counts as triangulated.
    if (cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > eps) triangles.push_back(ring);
    return true;
}

// The number of corners of a piece that are not collinear; -1 if it is not convex.
int convexCorners(const std::vector<int>& poly, const std::vector<Vec2>& pts, float eps) {
    int corners = 0;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float c = cross(pts[poly[(i + n - 1) % n]], pts[poly[i]], pts[poly[(i + 1) % n]]);
        // Flat corners are allowed but not counted; only a clear right turn rejects the piece.
        if (c < -eps) return -1;
        if (c > eps) ++corners;
    }
    return corners;
}

// Merges b into a across their shared edge, if they have one; empty otherwise.
std::vector<int> mergeAcrossSharedEdge(const std::vector<int>& a, const std::vector<int>& b) {
    const std::size_t na = a.size(), nb = b.size();
    for (std::size_t i = 0; i < na; ++i) {
        const int u = a[i], v = a[(i + 1) % na];
        for (std::size_t j = 0; j < nb; ++j) {
            // Both pieces run counterclockwise, so the edge u to v in a appears as v to u in b.
            if (b[j] != v || b[(j + 1) % nb] != u) continue;
            // a walked from v round to u, then b from u round to v, without the ends.
            std::vector<int> merged;
            // With a = {0,1,2} and b = {0,2,3} the shared edge is 2 to 0: a gives 0, 1, 2 and b
            // adds 3.
            for (std::size_t k = 0; k < na; ++k) merged.push_back(a[(i + 1 + k) % na]);
            for (std::size_t k = 2; k < nb; ++k) merged.push_back(b[(j + k) % nb]);
            return merged;
        }
    }
    return {};
}

std::vector<Vec2> withoutCollinear(const std::vector<int>& poly, const std::vector<Vec2>& pts, float eps) {
    std::vector<Vec2> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (cross(pts[poly[(i + n - 1) % n]], pts[poly[i]], pts[poly[(i + 1) % n]]) > eps) out.push_back(pts[poly[i]]);
    }
    return out;
}

} // namespace

// Twice the area, positive for counterclockwise order: a unit square gives 2.
float signedArea2(const std::vector<Vec2>& polygon) {
    float a = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

std::vector<Vec2> convexHull(std::vector<Vec2> points) {
    // Sorting by x, then y, lets one sweep build the lower chain and a second, backwards, the
    // upper; it also puts equal points side by side for unique().
    std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    std::vector<Vec2> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The bound t stops this sweep from popping points of the finished lower chain.
    for (std::size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    // The backward sweep ends on the starting point again, so the last entry is dropped.
    hull.resize(k - 1);
    return hull;
}

std::vector<std::vector<Vec2>> decomposeConvex(const std::vector<Vec2>& outline, int maxVertices) {
    std::vector<Vec2> pts = cleanOutline(outline);
    if (pts.size() < 3) return {};
    const float eps = collinearTolerance(pts);
    const float area2 = signedArea2(pts);
    if (std::fabs(area2) <= eps) return {};
    // The convexity test, ear clipping and merging all read a left turn as convex, so the order
    // must be counterclockwise.
    if (area2 < 0) std::reverse(pts.begin(), pts.end());
    maxVertices = std::max(maxVertices, 3);

    if (isConvex(pts, eps) && static_cast<int>(pts.size()) <= maxVertices) return {pts};

    std::vector<std::vector<int>> polys;
    if (!triangulate(pts, eps, polys)) {
        std::vector<Vec2> hull = convexHull(pts);
        if (static_cast<int>(hull.size()) <= maxVertices) return {hull};
        // A large crossing outline: fan its hull into pieces.
        pts = hull;
        // The failed attempt may have left triangles whose indices refer to the old points.
        polys.clear();
        if (!triangulate(pts, eps, polys)) return {};
    }

    // Merge neighbours while the union stays convex and small enough.
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < polys.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < polys.size() && !merged; ++j) {
                std::vector<int> m = mergeAcrossSharedEdge(polys[i], polys[j]);
                if (m.empty()) continue;
                const int corners = convexCorners(m, pts, eps);
                // The limit applies to real corners, so a merged piece may hold more indices than
                // maxVertices while some of them are flat.
                if (corners < 3 || corners > maxVertices) continue;
                polys[i] = std::move(m);
                polys.erase(polys.begin() + static_cast<std::ptrdiff_t>(j));
                // Ends both loops, since the erase shifted the indices; the scan then starts over.
                merged = true;
            }
        }
    }

    std::vector<std::vector<Vec2>> out;
    for (const auto& p : polys) {
        // Flat points go only now, because merging needed them to match shared edges.
        std::vector<Vec2> piece = withoutCollinear(p, pts, eps);
        if (piece.size() >= 3) out.push_back(std::move(piece));
    }
    return out;
}

} // namespace engine

/*
 * Simulates a cloud of particles and draws it as one batch of triangles. play() resets the
 * emission clock; each advance() then moves the living particles, emits the burst and the steady
 * stream that fell due within the step, and removes those whose life is over. emitOne draws a
 * particle's random properties once, at birth, and uses the same integrate step as the living ones
 * to catch up on the time since it was due. draw() takes a map from particle space to pixels, so
 * the simulation does not depend on where it is shown.
 */
#include "platform/animation/ParticleSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/ParticleScreenRenderer.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderContext.h"

namespace engine {

namespace {

const bool shapeNames =
    ComponentRegistry::defineEnum<ParticleSystem::Shape>({{ParticleSystem::Shape::Circle, "Circle"},
                                                          {ParticleSystem::Shape::Square, "Square"},
                                                          {ParticleSystem::Shape::Triangle, "Triangle"},
                                                          {ParticleSystem::Shape::Spark, "Spark"}});
const bool registered = ComponentRegistry::define<ParticleSystem>("ParticleSystem")
                            .field("playOnEnable", &ParticleSystem::playOnEnable)
                            .field("startDelay", &ParticleSystem::startDelay)
                            .field("duration", &ParticleSystem::duration)
                            .field("loop", &ParticleSystem::loop)
                            .field("burst", &ParticleSystem::burst)
                            .field("rate", &ParticleSystem::rate)
                            .field("maxParticles", &ParticleSystem::maxParticles)
                            .field("worldSpace", &ParticleSystem::worldSpace)
                            .field("realTime", &ParticleSystem::realTime)
                            .field("seed", &ParticleSystem::seed)
                            .field("radius", &ParticleSystem::radius)
                            .field("radial", &ParticleSystem::radial)
                            .field("direction", &ParticleSystem::direction)
                            .field("spread", &ParticleSystem::spread)
                            .field("lifetime", &ParticleSystem::lifetime)
                            .field("speed", &ParticleSystem::speed)
                            .field("size", &ParticleSystem::size)
                            .field("rotation", &ParticleSystem::rotation)
                            .field("spin", &ParticleSystem::spin)
                            .field("gravity", &ParticleSystem::gravity)
                            .field("drag", &ParticleSystem::drag)
                            .field("shape", &ParticleSystem::shape)
                            .field("aspect", &ParticleSystem::aspect)
                            .field("stretch", &ParticleSystem::stretch)
                            .field("startColors", &ParticleSystem::startColors)
                            .field("colorOverLife", &ParticleSystem::colorOverLife)
                            .field("sizeOverLife", &ParticleSystem::sizeOverLife)
                            .operation("Play", &ParticleSystem::play)
                            .operation("Stop", &ParticleSystem::stopEmitting);

// A value of an evenly spaced curve at `t` (0..1).
template <class T, class Mix>
T curve(const std::vector<T>& points, float t, T none, Mix mix) {
    if (points.empty()) return none;
    if (points.size() == 1) return points.front();
    // With 3 points, t = 0.75 gives x = 1.5, halfway between points 1 and 2. At t = 1, x is 2 and
    // the cap holds i at 1, so i + 1 stays inside the vector and the mix of 1 lands on the last
    // point.
    const float x = clamp01(t) * static_cast<float>(points.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(x), points.size() - 2);
    return mix(points[i], points[i + 1], x - static_cast<float>(i));
}

Color mixColor(const Color& a, const Color& b, float u) {
    return {lerp(a.r, b.r, u), lerp(a.g, b.g, u), lerp(a.b, b.b, u), lerp(a.a, b.a, u)};
}

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128.
Uint8 toByte(float v) { return static_cast<Uint8>(clamp01(v) * 255.0f + 0.5f); }

// Accepts a range with its ends swapped. Equal ends return at once without a draw, so giving a
// fixed property a real range shifts the later draws of the same seed.
float ordered(Random& r, Vec2 range) {
    return range.x == range.y ? range.x : r.range(std::min(range.x, range.y), std::max(range.x, range.y));
}

} // namespace

void ParticleSystem::awake() {
    // A system in a dormant scene is not enlisted with the animation system, which is what calls
    // advance().
    if (!scene().dormant()) engine().system<AnimationSystem>().enlist(*this);
}

void ParticleSystem::onEnable() {
    if (playOnEnable) play();
}

void ParticleSystem::play() {
    // The cast through 32 bits keeps a negative seed from being sign-extended: -1 becomes
    // 4294967295. For seed 0, the odd multiplier maps different creation orders to different
    // values.
    const std::uint64_t s = seed != 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed))
                                      : 0x9E3779B97F4A7C15ull ^ (creationOrder() * 0xBF58476D1CE4E5B9ull);
    random_.emplace(s);
    emitting_ = true;
    burstDone_ = false;
    delayLeft_ = std::max(0.0f, startDelay);
    cycleTime_ = 0;
    emittedInCycle_ = 0;
}

void ParticleSystem::stopEmitting() { stop(false); }

// The cycle counters stay as they are, but emission can only resume through play(), which resets
// them.
void ParticleSystem::stop(bool clear) {
    emitting_ = false;
    if (clear) particles_.clear();
}

// Velocity is updated before position, so gravity and drag already act on the movement of the same
// step.
void ParticleSystem::integrate(Particle& p, float dt) const {
    p.age += dt;
    p.velocity += gravity * dt;
    // A drag of 2 over 0.1 s leaves 0.8 of the velocity. Over a full second the factor would be
    // -1; the floor at 0 stops the particle instead of reversing it.
    if (drag > 0) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
}

void ParticleSystem::emitOne(float age) {
    // A particle refused here still counts as emitted for advance(), so it is not made up for once
    // there is room again.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    if (!random_) random_.emplace();
    Random& random = *random_;
    Particle p;
    Vec2 offset{};
    if (radius > 0) {
        const float a = random.range(0.0f, 2.0f * kPi);
        // The square root spreads particles evenly over the disc's area: a draw of 0.25 gives half
        // the radius, which encloses a quarter of the area.
        const float r = radius * std::sqrt(random.value());
        offset = {r * std::cos(a), r * std::sin(a)};
    }
    // `spread` is the full width, so direction 90 with spread 30 gives headings from 75 to 105.
    // The draw is taken even when `radial` replaces the heading below, which keeps the later draws
    // the same either way.
    float heading = direction + random.range(-0.5f, 0.5f) * spread;
    // A particle exactly at the centre has no outward direction and keeps the heading from the
    // cone; with a radius of 0 that is the case for each one.
    if (radial && (offset.x != 0 || offset.y != 0)) heading = std::atan2(offset.y, offset.x) * 180.0f / kPi;
    const float rad = heading * kPi / 180.0f;
    const Vec2 dir{std::cos(rad), std::sin(rad)};
    const float v = ordered(random, speed);
    // The floor keeps the age / life division in colorOf and sizeOf away from zero.
    p.life = std::max(1e-3f, ordered(random, lifetime));
    p.size = ordered(random, size);
    p.angle = ordered(random, rotation);
    p.spin = ordered(random, spin);
    p.color = startColors.empty()
                  ? Color::white()
                  : startColors[static_cast<std::size_t>(random.range(0, static_cast<int>(startColors.size())))];
    // Looked up once per step and shared by its other emissions, since advance() clears
    // frameKnown_. A canvas frame takes precedence; the object's scale and turn are read only
    // without one.
    if (worldSpace && !frameKnown_) {
        frame_ = canvasFrame();
        if (!frame_) {
            objectScale_ = std::abs(object().lossyScale().x);
            objectTurn_ = object().rotation();
        }
        frameKnown_ = true;
    }
    if (worldSpace && frame_) {
        const Vec2 k = frame_->scale;
        const float scale = std::abs(k.x);
        p.position = frame_->origin + Vec2{offset.x * k.x, offset.y * k.y};
        // Scaling each axis lets a mirrored or stretched element turn the heading, and normalizing
        // keeps that from changing the speed. With scale {-2, 1}, direction {1, 0} and speed 3 the
        // velocity is {-6, 0}.
        p.velocity = Vec2{dir.x * k.x, dir.y * k.y}.normalized() * (v * scale);
        p.size *= scale;
    } else if (worldSpace) {
        const SceneObject& o = object();
        p.position = o.transformPoint(offset);
        p.velocity = o.transformDirection(dir).normalized() * (v * objectScale_);
        p.size *= objectScale_;
        // World particles keep no link to the object, so its turn has to be added to the angle at
        // birth.
        p.angle += objectTurn_;
    } else {
        // Local particles stay in the object's own units; its scale and turn come in through the
        // map when they are drawn.
        p.position = offset;
        p.velocity = dir * v;
    }
    // It was due `age` seconds ago: let it travel for that long.
    integrate(p, age);
    p.age = age;
    particles_.push_back(p);
}

void ParticleSystem::advance(float gameDt, float realDt) {
    const float dt = realTime ? realDt : gameDt;
    if (dt <= 0) return;
    // Runs before emission because new particles catch up on their own in emitOne; the other way
    // round they would move twice in this step.
    for (Particle& p : particles_) integrate(p, dt);

    if (emitting_) {
        // The object may have moved since the last step, so the cached frame is dropped.
        frame_.reset();
        frameKnown_ = false;
        double remaining = dt;
        if (delayLeft_ > 0) {
            // The delay uses up only its share of the step: with 0.03 s left and a step of 0.05 s,
            // 0.02 s remain for emission.
            const double used = std::min(delayLeft_, remaining);
            delayLeft_ -= used;
            remaining -= used;
        }
        // A cycle of zero length would use up no time, so such a system emits its burst once and
        // stops.
        const bool cycles = loop && duration > 0;
        // A long frame crosses a few cycles at most; the rest is dropped rather than flooding.
        for (int guard = 0; emitting_ && delayLeft_ <= 0 && guard < 4; ++guard) {
            if (!burstDone_) {
                if (burst > 0) {
                    particles_.reserve(std::min(particles_.size() + static_cast<std::size_t>(burst),
                                                static_cast<std::size_t>(std::max(0, maxParticles))));
                }
                // The burst was due when the cycle began, so it is as old as all the time still
                // left in the step.
                for (int i = 0; i < burst; ++i) emitOne(static_cast<float>(remaining));
                burstDone_ = true;
            }
            // The part of the step that belongs to this cycle. With duration 1, cycleTime_ 0.98
            // and 0.05 s remaining it is 0.02, and 0.03 s carry over into the next cycle.
            const double window = std::max(0.0, std::min(remaining, static_cast<double>(duration) - cycleTime_));
            cycleTime_ += window;
            // At rate 10 and cycle time 0.25 two particles are due, at 0.1 and 0.2 s. The small
            // addend counts a product that rounding left just below a whole number, such as
            // 2.99999, as 3.
            if (rate > 0) {
                // The k-th particle of the cycle is due at k / rate seconds.
                const auto due = static_cast<std::int64_t>(
                    std::floor(rate * std::min(cycleTime_, static_cast<double>(duration)) + 1e-4));
                // The count runs on across steps, so a rate below one particle per frame loses no
                // fractions.
                for (; emittedInCycle_ < due; ++emittedInCycle_) {
                    const double at = static_cast<double>(emittedInCycle_ + 1) / rate;
                    // The age is the time since the particle was due plus whatever the step has
                    // left beyond this cycle. In the example above, the one due at 0.2 is born
                    // 0.05 s old.
                    emitOne(static_cast<float>(std::max(0.0, cycleTime_ - at) + (remaining - window)));
                }
            }
            remaining -= window;
            // The tolerance lets a cycle end although summed steps fall a hair short of
            // `duration`.
            if (cycleTime_ + kEndTolerance < duration) break;
            if (!cycles) {
                emitting_ = false;
                break;
            }
            cycleTime_ = 0;
            emittedInCycle_ = 0;
            burstDone_ = false;
            // A step that ends right on the border leaves the next cycle's burst to the following
            // step.
            if (remaining <= 0) break;
        }
    }
    // Comes after emission so that particles born already past their life go in the same step. The
    // rest keep their order of emission, which is also the drawing order.
    std::erase_if(particles_, [](const Particle& p) { return p.age + kEndTolerance >= p.life; });
}

// Also empty when the screen renderer is under no canvas; emission then uses the object's
// transform.
std::optional<ParticleSystem::EmitterFrame> ParticleSystem::canvasFrame() const {
    const auto* screen = object().getComponent<ParticleScreenRenderer>();
    if (!screen || screen->isDestroyed()) return std::nullopt;
    return screen->emitterOnCanvas();
}

Color ParticleSystem::colorOf(const Particle& p) const {
    const Color over = curve(colorOverLife, p.age / p.life, Color::white(), mixColor);
    return RenderContext::multiply(p.color, over);
}

float ParticleSystem::sizeOf(const Particle& p) const {
    return p.size * curve(sizeOverLife, p.age / p.life, 1.0f, [](float a, float b, float u) { return lerp(a, b, u); });
}

// An affine map is fixed by three points, so the images of the origin and of the two unit points
// are enough. For local particles the object's transform is folded in.
ParticleSystem::PixelMap ParticleSystem::worldMap(const RenderContext& context) const {
    const SceneObject& o = object();
    auto place = [&](Vec2 p) { return context.worldToPixel(worldSpace ? p : o.transformPoint(p)); };
    const Vec2 origin = place({0, 0});
    return {origin, place({1, 0}) - origin, place({0, 1}) - origin};
}

void ParticleSystem::draw(const RenderContext& context, const PixelMap& map, Color tint) const {
    if (particles_.empty()) return;
    std::vector<float>& xy = scratchXY_;
    std::vector<int>& indices = scratchIndices_;
    std::vector<std::uint8_t>& colors = scratchColors_;
    xy.clear();
    indices.clear();
    colors.clear();
    // Pixels per particle unit along the longer axis. The map keeps circles round when both axes
    // are equally long and their dot product is near zero; the tolerances below are relative to
    // this length, so they hold at any zoom.
    const float unitPixels = std::max(std::hypot(map.ex.x, map.ex.y), std::hypot(map.ey.x, map.ey.y));
    // Round particles under a map that keeps circles round go as discs of rows
    // where the renderer offers it (many small triangles are slow there).
    const bool round =
        shape == Shape::Circle &&
        std::abs(std::hypot(map.ex.x, map.ex.y) - std::hypot(map.ey.x, map.ey.y)) <= 1e-3f * unitPixels &&
        std::abs(map.ex.x * map.ey.x + map.ex.y * map.ey.y) <= 1e-3f * unitPixels * unitPixels;

    for (const Particle& p : particles_) {
        const Color c = RenderContext::multiply(colorOf(p), tint);
        const float s = sizeOf(p);
        // Leaves out what would not show: an alpha of 0.004 is about one step of 255.
        if (c.a <= 0.004f || s <= 0) continue;
        const Uint8 rgba[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
        // Index of this particle's first vertex; xy holds two floats per vertex.
        const int base = static_cast<int>(xy.size() / 2);
        // The offset is added in particle space, before the map, so shapes take on its scaling and
        // mirroring. Each vertex appends two floats and four colour bytes, and the arrays must
        // grow in step.
        auto vertex = [&](Vec2 local) {
            const Vec2 px = map(p.position + local);
            xy.push_back(px.x);
            xy.push_back(px.y);
            colors.insert(colors.end(), rgba, rgba + 4);
        };
        const float half = s * 0.5f;
        switch (shape) {
            case Shape::Circle: {
                // A disc that fillDisc takes adds nothing to the batch; otherwise the triangle fan
                // below is built.
                if (round && context.fillDisc(map(p.position), half * unitPixels, c)) break;
                // One segment per pixel of radius within limits: a radius of 4 gives 10, 20 gives
                // 20 and 100 gives 28.
                const int segments = std::clamp(static_cast<int>(half * unitPixels), 10, 28);
                vertex({0, 0});
                for (int i = 0; i < segments; ++i) {
                    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
                    vertex({half * std::cos(a), half * std::sin(a)});
                }
                for (int i = 0; i < segments; ++i) {
                    // The modulo closes the fan: with 10 segments the last triangle joins vertex
                    // base + 10 to base + 1.
                    indices.insert(indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % segments});
                }
                break;
            }
            case Shape::Square:
            case Shape::Spark: {
                float w = half;
                float h = half * aspect;
                float angle = p.angle;
                if (shape == Shape::Spark) {
                    const float v = p.velocity.length();
                    // With half 0.05, speed 4 and stretch 0.1 the half length is 0.25. A spark
                    // lies along its velocity; one that hardly moves has no such direction and
                    // falls back to its own angle.
                    w = half + 0.5f * v * stretch;
                    h = half * 0.45f;
                    angle = v > 1e-6f ? std::atan2(p.velocity.y, p.velocity.x) * 180.0f / kPi : p.angle;
                }
                const Vec2 ax = rotateDegrees({w, 0}, angle);
                const Vec2 ay = rotateDegrees({0, h}, angle);
                vertex(-ax - ay);
                vertex(ax - ay);
                vertex(ax + ay);
                vertex(-ax + ay);
                // Two triangles sharing the diagonal from the first corner to the third.
                indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                break;
            }
            case Shape::Triangle: {
                for (int i = 0; i < 3; ++i) {
                    // The 90 degrees make the first corner point up at angle 0.
                    const float a = p.angle + 90.0f + 120.0f * static_cast<float>(i);
                    const Vec2 corner = rotateDegrees({half, 0}, a);
                    vertex({corner.x, corner.y * aspect});
                }
                indices.insert(indices.end(), {base, base + 1, base + 2});
                break;
            }
        }
    }
    // Nothing is batched when the particles were all invisible or drawn as discs.
    if (indices.empty()) return;
    SDL_Renderer* renderer = context.renderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // The strides must match the arrays: two floats per position, four bytes in SDL_Color order
    // per colour. There is no texture, hence no texture coordinates.
    SDL_RenderGeometryRaw(renderer, nullptr, xy.data(), 2 * static_cast<int>(sizeof(float)),
                          reinterpret_cast<const SDL_Color*>(colors.data()), 4, nullptr, 0,
                          static_cast<int>(xy.size() / 2), indices.data(), static_cast<int>(indices.size()),
                          static_cast<int>(sizeof(int)));
}

} // namespace engine

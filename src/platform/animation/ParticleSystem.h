#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace engine {

class RenderContext;

// A cloud of short-lived particles: a burst at the start of each emission cycle
// and a steady rate during it, each particle with a lifetime, a speed and a
// direction drawn from ranges, pulled by gravity and slowed by drag, its colour
// and size following curves over its life. Runs in the animation phase on game
// time (standing still while the time scale is 0) unless `realTime` is set, and
// only while enabled on an active object. Every draw comes from the system's own
// random source, seeded from `seed` (or, when 0, from the component's creation
// order) each time it starts, so runs repeat and the game's random draws stay
// untouched.
//
// Particles live in the world (`worldSpace`, the default: they stay where they
// were emitted when the object moves) or in the object's own units. A
// ParticleRenderer on the same object draws them in the world.
//
// On the screen: with a ParticleScreenRenderer on an object under a canvas, the
// system belongs to the canvas instead. It emits from its screen rectangle's pivot,
// its "world" is the canvas (canvas units, origin bottom left, y up) and its own
// units are canvas units about the pivot, scaled with its element; sizes, speeds
// and gravity are then canvas units too.
class ParticleSystem : public Component {
public:
    enum class Shape { Circle, Square, Triangle, Spark };

    // Emission.
    bool playOnEnable = true;
    float startDelay = 0;
    float duration = 1; // seconds of one emission cycle
    bool loop = false;  // cycles again after `duration` (needs a duration above 0)
    int burst = 0;      // particles at the start of each cycle
    float rate = 0;     // particles per second during a cycle
    int maxParticles = 200;
    bool worldSpace = true;
    bool realTime = false;
    int seed = 0;

    // Where and how fast they start. Ranges are [min, max]; directions are degrees
    // (0 along +x, 90 up) in the object's frame.
    float radius = 0;    // emitted from a disc of this radius around the object
    bool radial = false; // heading out from the centre instead of along `direction`
    float direction = 90;
    float spread = 360; // full width of the cone of directions
    Vec2 lifetime{1, 1};
    Vec2 speed{1, 1};
    Vec2 size{0.1f, 0.1f}; // world units across (times the object's scale)
    Vec2 rotation{0, 0};   // start angle
    Vec2 spin{0, 0};       // degrees per second

    // Motion.
    Vec2 gravity{0, 0}; // world units per second squared
    float drag = 0;     // share of the speed lost per second

    // Look. The start colour is one of `startColors` (white when empty), times the
    // gradient `colorOverLife` (evenly spaced over the life; white when empty);
    // the size is multiplied by `sizeOverLife` (evenly spaced; 1 when empty).
    Shape shape = Shape::Circle;
    float aspect = 1;  // height over width of squares and triangles
    float stretch = 0; // sparks: extra length per unit of speed, seconds
    std::vector<Color> startColors;
    std::vector<Color> colorOverLife;
    std::vector<float> sizeOverLife;

    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0;
        float life = 1;
        float size = 0.1f;
        float angle = 0;
        float spin = 0;
        Color color;
    };

    // Starts emitting from the beginning (after `startDelay`); particles already out stay.
    void play();
    // Stops emitting; with `clear` the particles go at once, otherwise they live out their lives.
    void stop(bool clear = false);
    // Stops emitting and lets the particles live out their lives (the "Stop" operation).
    void stopEmitting();

    bool isEmitting() const { return emitting_; }
    // Emitting or still showing particles.
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }

    // The colour and size of a particle as it shows now.
    Color colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    // The animation phase's step; the animation system calls it.
    void advance(float gameDt, float realDt);

    // An affine map from particle space (world units, or the object's own units
    // for local particles) to output pixels.
    struct PixelMap {
        Vec2 origin, ex, ey;
        Vec2 operator()(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
    };
    // The map for drawing into `context`'s world view.
    PixelMap worldMap(const RenderContext& context) const;
    // Draws every particle through `map`, in one batch, its colour multiplied by `tint`.
    void draw(const RenderContext& context, const PixelMap& map, Color tint = Color::white()) const;

    // Where world-space particles start when the system emits from somewhere other
    // than its object's transform (a canvas): the emitter's place in particle space
    // and the scale of its own units there.
    struct EmitterFrame {
        Vec2 origin;
        Vec2 scale{1, 1};
    };

    void awake() override;
    void onEnable() override;

private:
    void emitOne(float age);
    // The canvas frame while a screen renderer draws the system; nothing in the world.
    std::optional<EmitterFrame> canvasFrame() const;
    void integrate(Particle& p, float dt) const;

    static constexpr double kEndTolerance = 1e-5;

    std::vector<Particle> particles_;
    // Made when the system starts playing: its generator's state is large and
    // slow to seed, and every copy of an effect would otherwise seed it twice.
    std::optional<Random> random_;
    bool emitting_ = false;
    bool burstDone_ = false;
    double delayLeft_ = 0;
    double cycleTime_ = 0;
    std::int64_t emittedInCycle_ = 0;
    // For the emissions of the current step, looked up at its first emission
    // (a system that is still in its duration but emits nothing asks nothing).
    std::optional<EmitterFrame> frame_;
    // Without a canvas: the object's scale and turn, which hold through the step.
    float objectScale_ = 1;
    float objectTurn_ = 0;
    bool frameKnown_ = false;
    // Reused between frames so drawing does not allocate.
    mutable std::vector<float> scratchXY_;
    mutable std::vector<int> scratchIndices_;
    mutable std::vector<std::uint8_t> scratchColors_;
};

} // namespace engine

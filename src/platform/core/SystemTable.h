#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// The points of a frame at which systems take their turn (Engine::runFrame):
//   Begin    frame step 0, before app pause/resume reports and pending start steps
//   Physics  step 1, once per physics step, after the components' fixed updates
//   Input    step 2, after the physics steps, before the components' updates (3)
//            and the routines waiting for the frame or for seconds (4)
//   Advance  step 5, after those routines
//   Draw     step 6, after the late updates and deferred destruction
enum class FramePhase : std::uint8_t { Begin, Physics, Input, Advance, Draw };

// A set of phases.
using PhaseSet = std::uint8_t;
constexpr PhaseSet phaseBit(FramePhase p) { return static_cast<PhaseSet>(1u << static_cast<unsigned>(p)); }
constexpr PhaseSet kBegin = phaseBit(FramePhase::Begin);
constexpr PhaseSet kPhysicsStep = phaseBit(FramePhase::Physics);
constexpr PhaseSet kInput = phaseBit(FramePhase::Input);
constexpr PhaseSet kAdvance = phaseBit(FramePhase::Advance);
constexpr PhaseSet kDraw = phaseBit(FramePhase::Draw);
constexpr PhaseSet kEveryPhase = kBegin | kPhysicsStep | kInput | kAdvance | kDraw;

// Every kind of system that takes part in a frame. Each kind has one row of the
// system table below, and the rows are in this order.
enum class SystemSlot : std::uint8_t {
    Audio,
    Physics,
    Input,
    ScreenInput,
    Tweens,
    Animation,
    Video,
    AdNetwork,
    SocialPlatform,
    AppServices,
    GameService,
    Http,
    Render,
    Observer,
};

// Who makes the systems of a slot.
enum class SystemOwner : std::uint8_t {
    // The engine makes one with itself and holds it until it goes; code reaches
    // it with engine.system<T>().
    Engine,
    // The application (or a test or tool) makes it and it joins the engine's frame
    // (Engine::join) until it leaves (Engine::leave), at the latest when it is
    // destroyed. Code reaches it with engine.joined<T>().
    Application,
};

struct SystemRow {
    SystemSlot slot;
    const char* name;
    SystemOwner owner;
    PhaseSet phases; // the phases whose turn it takes; it is called in no other
};

// The system table: the one place that fixes when the systems run. Within every
// phase the systems taking part in it run in the order of the rows, whatever the
// order they were made, joined or first asked for in. Several systems of one
// application-made kind (two video players, say) run in the order they joined.
//
//   Begin:   Physics, AdNetwork, SocialPlatform, AppServices, GameService, Http, Render
//   Physics: Physics
//   Input:   Physics, Input, ScreenInput
//   Advance: Audio, Physics, Tweens, Animation, Video
//   Draw:    Physics, Render
//   and observers, when some joined, after all of these in every phase.
//
// Why this order:
// - Physics takes a turn in every phase to deliver the contact exits queued by
//   deactivations since its last turn, before any other system of the phase that
//   runs game code (audio, ahead of it in Advance, runs none: it moves the sounds
//   on, and a sound started during a frame first moves in the next).
// - Input samples the raw events before ScreenInput hands the settled pointer to
//   the screen controls; both come before the components' updates.
// - Tweens move objects before animations and particles advance, so an animation
//   sees the placement of this frame's tweens.
// - The outside services' stand-ins deliver their callbacks at the start of the
//   frame, before the start steps, in the order the application makes them.
// - Render refreshes the output size at the start and draws at the end; observers
//   (tools and tests watching the frame) see the frame after it is drawn.
// clang-format off
inline constexpr SystemRow kSystemTable[] = {
    // slot                      name               owner                      phases
    {SystemSlot::Audio,          "audio",           SystemOwner::Application, kAdvance},
    {SystemSlot::Physics,        "physics",         SystemOwner::Application, kEveryPhase},
    {SystemSlot::Input,          "input",           SystemOwner::Engine,      kInput},
    {SystemSlot::ScreenInput,    "screen input",    SystemOwner::Engine,      kInput},
    {SystemSlot::Tweens,         "tweens",          SystemOwner::Engine,      kAdvance},
    {SystemSlot::Animation,      "animation",       SystemOwner::Engine,      kAdvance},
    {SystemSlot::Video,          "video",           SystemOwner::Application, kAdvance},
    {SystemSlot::AdNetwork,      "ad network",      SystemOwner::Application, kBegin},
    {SystemSlot::SocialPlatform, "social platform", SystemOwner::Application, kBegin},
    {SystemSlot::AppServices,    "app services",    SystemOwner::Application, kBegin},
    {SystemSlot::GameService,    "game service",    SystemOwner::Application, kBegin},
    {SystemSlot::Http,           "http",            SystemOwner::Application, kBegin},
    {SystemSlot::Render,         "render",          SystemOwner::Engine,      kBegin | kDraw},
    {SystemSlot::Observer,       "observer",        SystemOwner::Application, kEveryPhase},
};
// clang-format on

inline constexpr std::size_t kSystemSlotCount = sizeof(kSystemTable) / sizeof(kSystemTable[0]);

constexpr std::size_t slotIndex(SystemSlot slot) { return static_cast<std::size_t>(slot); }
constexpr const SystemRow& systemRow(SystemSlot slot) { return kSystemTable[slotIndex(slot)]; }

// The rows are in slot order (each slot's row is at the slot's number).
constexpr bool systemTableInSlotOrder() {
    for (std::size_t i = 0; i < kSystemSlotCount; ++i) {
        if (slotIndex(kSystemTable[i].slot) != i) return false;
    }
    return true;
}
static_assert(systemTableInSlotOrder(), "the system table's rows must follow the order of SystemSlot");

} // namespace engine

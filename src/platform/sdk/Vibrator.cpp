/*
 * Holds the switch and the installed vibrator for the whole process, and sends each request past
 * the switch and the trace to the device. The switch is atomic; the vibrator pointer is a plain
 * one.
 */
#include "platform/sdk/Vibrator.h"

#include <atomic>

#include "platform/core/Engine.h"

namespace engine {

namespace {
std::atomic<bool> g_enabled{true};
Vibrator* g_vibrator = nullptr;
} // namespace

Vibrator::~Vibrator() {
    // A vibrator that was already replaced must not uninstall its successor.
    if (g_vibrator == this) g_vibrator = nullptr;
}

void Vibrator::vibrate(std::int64_t ms) {
    if (ms <= 0 || !g_enabled.load()) return;
    if (Engine* e = Engine::currentOrNull(); e && e->tracing()) e->record("vibrate", {{"ms", ms}});
    if (g_vibrator) g_vibrator->rumble(ms);
}

void Vibrator::setEnabled(bool on) { g_enabled.store(on); }

bool Vibrator::enabled() { return g_enabled.load(); }

void Vibrator::install(Vibrator* vibrator) { g_vibrator = vibrator; }

Vibrator* Vibrator::installed() { return g_vibrator; }

} // namespace engine

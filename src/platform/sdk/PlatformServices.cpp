/*
 * Keeps one process-wide pointer to the installed set, with an empty set standing in when it is
 * null.
 */
#include "platform/sdk/PlatformServices.h"

namespace engine {

namespace {
PlatformServices g_none;
PlatformServices* g_installed = nullptr;
} // namespace

PlatformServices& PlatformServices::current() { return g_installed ? *g_installed : g_none; }

void PlatformServices::install(PlatformServices* services) { g_installed = services; }

} // namespace engine

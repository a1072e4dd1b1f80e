// SDL itself, opened the first time the engine calls one of its functions. A headless
// run that draws nothing and plays no video never does, so it loads neither SDL nor
// the window-system, sound-server and input libraries SDL is linked with (about
// fifty). When SDL cannot be opened every function fails as SDL fails without a
// device, and SDL_GetError says why.
//
// Every SDL function the engine calls is listed here: the engine is not linked with
// SDL, so one missing from the list is an undefined reference when the game library
// and the tools are linked.

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/libraries/Libraries.h"

namespace engine {

// Each forwarding function below reaches SDL through this one object. The language makes the
// static's initialisation happen once, even if two threads make the first call together. Only the
// pointer is static, so no destructor runs at exit, and the forwarding functions still work when
// called from the destructors of other static objects.
SharedLibrary& sdlLibrary() {
    // Never destroyed: textures, fonts and windows may be let go while the process ends.
    static SharedLibrary* library = new SharedLibrary("libSDL2-2.0.so.0");
    return *library;
}

} // namespace engine

namespace {

// F is a function type that callers take with decltype from SDL's own declaration, so the returned
// pointer has the right signature without a cast at the call. Each caller keeps the result in a
// function-local static: the lookup by name happens on the first call only, and a null result
// sends that function to its fallback for the rest of the run.
template <class F>
F* sdlFunction(const char* name) {
    return engine::sdlLibrary().function<F>(name);
}

} // namespace

// One SDL function: its result type, name, parameters, the arguments handed on, and
// what it gives when SDL cannot be opened.
#define SUNNYSIDE_SDL(Result, name, parameters, arguments, failed)                                                     \
    Result name parameters {                                                                                           \
        static auto* const f = sdlFunction<decltype(name)>(#name);                                                     \
        if (!f) return failed;                                                                                         \
        return f arguments;                                                                                            \
    }

// Errors.
const char* SDL_GetError(void) {
    // Written out because its fallback is a text made at run time, where the macro's fallback is a
    // fixed expression. Code that reports a failure through SDL_GetError therefore needs no
    // separate path for a missing SDL: it prints the reason the library could not be opened.
    static auto* const f = sdlFunction<decltype(SDL_GetError)>("SDL_GetError");
    if (f) return f();
    // The caller gets a bare pointer, so the text must outlive the call. One string per thread
    // keeps a call on one thread from changing the text another is reading, as SDL keeps its own
    // errors per thread.
    thread_local std::string reason;
    // Assigned on each call, so a pointer from an earlier call on the same thread may no longer be
    // valid. Copy the text if it has to be kept.
    reason = engine::sdlLibrary().error();
    return reason.c_str();
}

// A function cannot hand its variable arguments on to another variadic function, so the message is
// formatted here and passed to SDL as one finished string. The other libraries' unavailable()
// helpers report through this function.
int SDL_SetError(const char* fmt, ...) {
    static auto* const f = sdlFunction<decltype(SDL_SetError)>("SDL_SetError");
    if (f) {
        // vsnprintf cuts a longer message to 1023 characters and ends it with a zero, so an
        // overlong text is shortened and cannot run past the buffer.
        char text[1024]; // SDL keeps no more of a message
        va_list list;
        // va_start names the last fixed parameter, and each va_start needs its va_end before the
        // function returns; keep an early return out of this stretch.
        va_start(list, fmt);
        std::vsnprintf(text, sizeof text, fmt, list);
        va_end(list);
        // The text is already formatted and must not be read as a format again: in "50% done" the
        // "% d" would be taken for a conversion and read an argument that was never passed.
        f("%s", text);
    }
    // SDL's own function returns -1 in every case, so callers can write "return
    // SDL_SetError(...)". Without SDL the message is dropped, and SDL_GetError goes on giving the
    // reason the library could not be opened, which is the cause behind the later failures.
    return -1;
}

// This line expands to a definition of SDL_SetHint that looks up "SDL_SetHint" once, then calls it
// with (name, value) or returns SDL_FALSE. Parameters and arguments stand in parentheses so that
// their commas stay within one macro argument. The last column is what callers see without SDL:
// SDL_PollEvent's 0 ends an event loop, SDL_GetPerformanceFrequency's 1 can be divided by, and
// void() lets the same return statement serve void functions. Those leave their output parameters
// untouched, so a caller of SDL_GetWindowSize must set its variables first, as syncSizes does.
SUNNYSIDE_SDL(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
SUNNYSIDE_SDL(const char*, SDL_GetHint, (const char* name), (name), nullptr)
SUNNYSIDE_SDL(SDL_bool, SDL_ResetHint, (const char* name), (name), SDL_FALSE)

// Start-up, time.
SUNNYSIDE_SDL(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
SUNNYSIDE_SDL(void, SDL_QuitSubSystem, (Uint32 flags), (flags), void())
SUNNYSIDE_SDL(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)
SUNNYSIDE_SDL(const char*, SDL_GetCurrentAudioDriver, (void), (), nullptr)
SUNNYSIDE_SDL(void, SDL_Delay, (Uint32 ms), (ms), void())
SUNNYSIDE_SDL(Uint64, SDL_GetPerformanceCounter, (void), (), 0)
SUNNYSIDE_SDL(Uint64, SDL_GetPerformanceFrequency, (void), (), 1)

// Events and gamepads.
SUNNYSIDE_SDL(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
SUNNYSIDE_SDL(int, SDL_NumJoysticks, (void), (), -1)
SUNNYSIDE_SDL(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index), SDL_FALSE)
SUNNYSIDE_SDL(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr)
SUNNYSIDE_SDL(void, SDL_GameControllerClose, (SDL_GameController * controller), (controller), void())
SUNNYSIDE_SDL(SDL_bool, SDL_GameControllerGetAttached, (SDL_GameController * controller), (controller), SDL_FALSE)
SUNNYSIDE_SDL(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * controller), (controller), nullptr)
SUNNYSIDE_SDL(const char*, SDL_GameControllerName, (SDL_GameController * controller), (controller), nullptr)
SUNNYSIDE_SDL(int, SDL_GameControllerRumble, (SDL_GameController * controller, Uint16 low, Uint16 high, Uint32 ms),
              (controller, low, high, ms), -1)
SUNNYSIDE_SDL(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)

// Windows and displays.
SUNNYSIDE_SDL(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
              (title, x, y, w, h, flags), nullptr)
SUNNYSIDE_SDL(void, SDL_DestroyWindow, (SDL_Window * window), (window), void())
SUNNYSIDE_SDL(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window), 0)
SUNNYSIDE_SDL(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y), void())
SUNNYSIDE_SDL(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), void())
SUNNYSIDE_SDL(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window), nullptr)
SUNNYSIDE_SDL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
SUNNYSIDE_SDL(void, SDL_SetWindowMinimumSize, (SDL_Window * window, int w, int h), (window, w, h), void())
SUNNYSIDE_SDL(int, SDL_GetNumVideoDisplays, (void), (), -1)
SUNNYSIDE_SDL(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect), -1)

// Surfaces, files and memory streams.
SUNNYSIDE_SDL(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,
              (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format),
              nullptr)
SUNNYSIDE_SDL(SDL_Surface*, SDL_ConvertSurfaceFormat, (SDL_Surface * src, Uint32 format, Uint32 flags),
              (src, format, flags), nullptr)
SUNNYSIDE_SDL(SDL_Surface*, SDL_DuplicateSurface, (SDL_Surface * surface), (surface), nullptr)
SUNNYSIDE_SDL(void, SDL_FreeSurface, (SDL_Surface * surface), (surface), void())
SUNNYSIDE_SDL(int, SDL_LockSurface, (SDL_Surface * surface), (surface), -1)
SUNNYSIDE_SDL(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface), void())
SUNNYSIDE_SDL(void, SDL_GetRGBA, (Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b, Uint8* a),
              (pixel, format, r, g, b, a), void())
SUNNYSIDE_SDL(Uint32, SDL_MapRGBA, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
              (format, r, g, b, a), 0)
SUNNYSIDE_SDL(SDL_bool, SDL_IntersectRect, (const SDL_Rect* a, const SDL_Rect* b, SDL_Rect* result), (a, b, result),
              SDL_FALSE)
SUNNYSIDE_SDL(SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size), nullptr)
SUNNYSIDE_SDL(SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode), nullptr)
SUNNYSIDE_SDL(int, SDL_RWclose, (SDL_RWops * context), (context), -1)

// Renderers and textures.
SUNNYSIDE_SDL(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags), (window, index, flags),
              nullptr)
SUNNYSIDE_SDL(SDL_Renderer*, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface), nullptr)
SUNNYSIDE_SDL(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer), void())
SUNNYSIDE_SDL(int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info), -1)
SUNNYSIDE_SDL(int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h), -1)
SUNNYSIDE_SDL(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
              (renderer, format, access, w, h), nullptr)
SUNNYSIDE_SDL(SDL_Texture*, SDL_CreateTextureFromSurface, (SDL_Renderer * renderer, SDL_Surface* surface),
              (renderer, surface), nullptr)
SUNNYSIDE_SDL(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture), void())
SUNNYSIDE_SDL(int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
              (texture, rect, pixels, pitch), -1)
SUNNYSIDE_SDL(int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha), (texture, alpha), -1)
SUNNYSIDE_SDL(int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b), (texture, r, g, b), -1)
SUNNYSIDE_SDL(int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode mode), (texture, mode), -1)
SUNNYSIDE_SDL(int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode mode), (texture, mode), -1)
SUNNYSIDE_SDL(int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode mode), (renderer, mode), -1)
SUNNYSIDE_SDL(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
              (renderer, r, g, b, a), -1)
SUNNYSIDE_SDL(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer), -1)
SUNNYSIDE_SDL(int, SDL_RenderCopyF,
              (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst),
              (renderer, texture, src, dst), -1)
SUNNYSIDE_SDL(int, SDL_RenderCopyExF,
              (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst,
               const double angle, const SDL_FPoint* center, const SDL_RendererFlip flip),
              (renderer, texture, src, dst, angle, center, flip), -1)
SUNNYSIDE_SDL(int, SDL_RenderFillRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect), -1)
SUNNYSIDE_SDL(int, SDL_RenderFillRectF, (SDL_Renderer * renderer, const SDL_FRect* rect), (renderer, rect), -1)
SUNNYSIDE_SDL(int, SDL_RenderFillRects, (SDL_Renderer * renderer, const SDL_Rect* rects, int count),
              (renderer, rects, count), -1)
SUNNYSIDE_SDL(int, SDL_RenderGeometry,
              (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int num_vertices,
               const int* indices, int num_indices),
              (renderer, texture, vertices, num_vertices, indices, num_indices), -1)
SUNNYSIDE_SDL(int, SDL_RenderGeometryRaw,
              (SDL_Renderer * renderer, SDL_Texture* texture, const float* xy, int xy_stride, const SDL_Color* color,
               int color_stride, const float* uv, int uv_stride, int num_vertices, const void* indices, int num_indices,
               int size_indices),
              (renderer, texture, xy, xy_stride, color, color_stride, uv, uv_stride, num_vertices, indices, num_indices,
               size_indices),
              -1)
SUNNYSIDE_SDL(int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect), -1)
SUNNYSIDE_SDL(void, SDL_RenderGetClipRect, (SDL_Renderer * renderer, SDL_Rect* rect), (renderer, rect), void())
SUNNYSIDE_SDL(SDL_bool, SDL_RenderIsClipEnabled, (SDL_Renderer * renderer), (renderer), SDL_FALSE)
SUNNYSIDE_SDL(int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer), -1)
SUNNYSIDE_SDL(int, SDL_RenderReadPixels,
              (SDL_Renderer * renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch),
              (renderer, rect, format, pixels, pitch), -1)
SUNNYSIDE_SDL(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer), void())

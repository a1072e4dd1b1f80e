#include "platform/input/SdlInputTranslator.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/Input.h"

namespace engine {

static_assert(SdlInputTranslator::kTouchMouseId == SDL_TOUCH_MOUSEID);
static_assert(SdlInputTranslator::kLeftButton == SDL_BUTTON_LEFT);
static_assert(SdlInputTranslator::kKeySpace == SDLK_SPACE);
static_assert(SdlInputTranslator::kKeyEscape == SDLK_ESCAPE);
static_assert(SdlInputTranslator::kKeyBack == SDLK_AC_BACK);

SdlInputTranslator::SdlInputTranslator(Input& input) : input_(&input) {}

void SdlInputTranslator::setSizes(int windowWidth, int windowHeight, int outputWidth, int outputHeight) {
    windowWidth_ = std::max(1, windowWidth);
    windowHeight_ = std::max(1, windowHeight);
    outputWidth_ = std::max(1, outputWidth);
    outputHeight_ = std::max(1, outputHeight);
    setPicture(0, 0, static_cast<float>(outputWidth_), static_cast<float>(outputHeight_));
}

void SdlInputTranslator::setPicture(float x, float y, float width, float height) {
    pictureX_ = x;
    pictureY_ = y;
    pictureW_ = std::max(1.0f, width);
    pictureH_ = std::max(1.0f, height);
    if (Input* in = input_) in->setScreenSize(static_cast<int>(pictureW_), static_cast<int>(pictureH_));
}

void SdlInputTranslator::syncSizes(SDL_Window* window, SDL_Renderer* renderer) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    if (renderer && SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0) ow = oh = 0;
    if (ow <= 0 || oh <= 0) {
        ow = ww;
        oh = wh;
    }
    setSizes(ww, wh, ow, oh);
}

Vec2 SdlInputTranslator::windowToScreen(float x, float y) const {
    const float sx = static_cast<float>(outputWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(outputHeight_) / static_cast<float>(windowHeight_);
    return outputToPicture(x * sx, y * sy);
}

Vec2 SdlInputTranslator::touchToScreen(float x, float y) const {
    return outputToPicture(x * static_cast<float>(outputWidth_), y * static_cast<float>(outputHeight_));
}

Vec2 SdlInputTranslator::outputToPicture(float x, float y) const {
    return {std::clamp(x - pictureX_, 0.0f, pictureW_), std::clamp(pictureY_ + pictureH_ - y, 0.0f, pictureH_)};
}

bool SdlInputTranslator::mouseButton(std::uint32_t which, int button, bool down, int x, int y) {
    Input* in = input_;
    if (!in || which == kTouchMouseId || button != kLeftButton) return false;
    const Vec2 p = windowToScreen(static_cast<float>(x), static_cast<float>(y));
    if (down) {
        if (holder_ != Holder::None) return false;
        holder_ = Holder::Mouse;
        in->pushPointerDown(p.x, p.y);
    } else {
        if (holder_ != Holder::Mouse) return false;
        holder_ = Holder::None;
        in->pushPointerUp(p.x, p.y);
    }
    return true;
}

bool SdlInputTranslator::mouseMotion(std::uint32_t which, int x, int y) {
    Input* in = input_;
    if (!in || which == kTouchMouseId || holder_ == Holder::Finger) return false;
    const Vec2 p = windowToScreen(static_cast<float>(x), static_cast<float>(y));
    in->pushPointerMove(p.x, p.y);
    return true;
}

bool SdlInputTranslator::finger(FingerPhase phase, std::int64_t touchId, std::int64_t fingerId, float x, float y) {
    Input* in = input_;
    if (!in) return false;
    const Vec2 p = touchToScreen(x, y);
    const bool primary = holder_ == Holder::Finger && touchId == touchId_ && fingerId == fingerId_;
    switch (phase) {
        case FingerPhase::Down:
            if (holder_ != Holder::None) return false; // only the first finger counts
            holder_ = Holder::Finger;
            touchId_ = touchId;
            fingerId_ = fingerId;
            in->pushPointerDown(p.x, p.y);
            return true;
        case FingerPhase::Move:
            if (!primary) return false;
            in->pushPointerMove(p.x, p.y);
            return true;
        case FingerPhase::Up:
            if (!primary) return false;
            holder_ = Holder::None;
            in->pushPointerUp(p.x, p.y);
            return true;
    }
    return false;
}

bool SdlInputTranslator::key(std::int32_t keycode, bool down, bool repeat) {
    Input* in = input_;
    if (!in || repeat) return false;
    if (keycode == kKeySpace) {
        in->pushKey(Key::Space, down);
    } else if (keycode == kKeyEscape || keycode == kKeyBack) {
        in->pushKey(Key::Escape, down);
    } else {
        return false;
    }
    return true;
}

void SdlInputTranslator::focusLost() {
    holder_ = Holder::None;
    if (Input* in = input_) in->pushReleaseAll();
}

bool SdlInputTranslator::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return mouseButton(e.button.which, e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        case SDL_MOUSEMOTION: return mouseMotion(e.motion.which, e.motion.x, e.motion.y);
        case SDL_FINGERDOWN:
            return finger(FingerPhase::Down, e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
        case SDL_FINGERMOTION:
            return finger(FingerPhase::Move, e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
        case SDL_FINGERUP:
            return finger(FingerPhase::Up, e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
        case SDL_KEYDOWN:
        case SDL_KEYUP: return key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost();
            return false;
        default: return false;
    }
}

} // namespace engine

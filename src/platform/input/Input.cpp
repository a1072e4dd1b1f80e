#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputScript.h"

namespace engine {

namespace {
std::vector<Ref<Input>> g_inputs;
} // namespace

Input* Input::find(Engine& engine) {
    std::erase_if(g_inputs, [](const Ref<Input>& r) { return !r; });
    for (const auto& r : g_inputs) {
        if (r->engine_ == &engine && !r->isDestroyed()) return r.get();
    }
    return nullptr;
}

Input& Input::of(Engine& engine) {
    if (Input* found = find(engine)) return *found;
    SceneObject* host = engine.scene().createObject("[ENGINE]Input");
    host->setHiddenInHierarchy(true);
    host->setSurvivesSceneLoads(true);
    Input* input = host->addComponent<Input>();
    input->engine_ = &engine;
    g_inputs.push_back(input->ref<Input>());
    engine.addSystem(input);
    return *input;
}

Input& Input::current() { return of(Engine::current()); }

void Input::onDestroy() {
    if (engine_) engine_->removeSystem(this);
    engine_ = nullptr;
    queue_.clear();
    tapHandler_ = nullptr;
}

void Input::setScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void Input::pushPointerDown(float x, float y) { queue_.push_back({Raw::Kind::Down, {x, y}}); }
void Input::pushPointerMove(float x, float y) { queue_.push_back({Raw::Kind::Move, {x, y}}); }
void Input::pushPointerUp(float x, float y) { queue_.push_back({Raw::Kind::Up, {x, y}}); }
void Input::pushPointerUp() { queue_.push_back({Raw::Kind::Up, {}, false}); }

void Input::pushKey(Key key, bool down) {
    queue_.push_back({down ? Raw::Kind::KeyDown : Raw::Kind::KeyUp, {}, false, key});
}

bool Input::pushKey(std::string_view name, bool down) {
    if (name == "space") {
        pushKey(Key::Space, down);
    } else if (name == "escape" || name == "back") {
        pushKey(Key::Escape, down);
    } else {
        return false;
    }
    return true;
}

void Input::pushScriptEvent(const ScriptEvent& event) {
    const float x = event.x * static_cast<float>(screenWidth_);
    const float y = event.y * static_cast<float>(screenHeight_);
    switch (event.kind) {
        case ScriptEvent::Kind::Down: pushPointerDown(x, y); break;
        case ScriptEvent::Kind::Move: pushPointerMove(x, y); break;
        case ScriptEvent::Kind::Up: pushPointerUp(); break;
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp: pushKey(event.key, event.kind == ScriptEvent::Kind::KeyDown); break;
        case ScriptEvent::Kind::AppPause:
        case ScriptEvent::Kind::AppResume:
        case ScriptEvent::Kind::Tap: break; // the driver turns a tap into a press and a release
        default: break;
    }
}

void Input::pushReleaseAll() {
    pushPointerUp();
    for (int k = 0; k < kKeyCount; ++k) pushKey(static_cast<Key>(k), false);
}

void Input::sampleInput() {
    pointerPressed_ = pointerReleased_ = false;
    for (auto& k : keys_) k.pressed = k.released = false;
    if (queue_.empty()) return;

    auto events = std::move(queue_);
    queue_.clear();
    std::vector<Vec2> presses;
    for (const Raw& e : events) {
        if (e.hasPosition) pointerPosition_ = e.position;
        switch (e.kind) {
            case Raw::Kind::Down:
                if (!pointerHeld_) {
                    pointerHeld_ = true;
                    pointerPressed_ = true;
                    presses.push_back(e.position);
                }
                break;
            case Raw::Kind::Move: break;
            case Raw::Kind::Up:
                if (pointerHeld_) {
                    pointerHeld_ = false;
                    pointerReleased_ = true;
                }
                break;
            case Raw::Kind::KeyDown: {
                KeyState& k = keys_[index(e.key)];
                if (!k.held) k.held = k.pressed = true;
                break;
            }
            case Raw::Kind::KeyUp: {
                KeyState& k = keys_[index(e.key)];
                if (k.held) {
                    k.held = false;
                    k.released = true;
                }
                break;
            }
        }
    }
    // Taps go out once the frame's state is settled, so a handler reads it whole.
    if (tapHandler_ && !presses.empty()) {
        const auto handler = tapHandler_; // a handler may replace itself
        for (Vec2 p : presses) runGuarded("tap", [&] { handler(p); });
    }
}

} // namespace engine

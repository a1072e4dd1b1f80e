#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Template;
}

namespace Quillmoss {

// Turns resource paths into things the game uses: a copy of an object template in
// the scene, the template itself, or a sound clip. Each load is a routine that
// looks the path up in the current resource store, waits for the next physics
// step and then hands its result to `act`, exactly once (null when the path holds
// nothing of the asked kind). The routines are returned without running any of
// them: start them from a component or co_await them inside a routine.
//
// Never attached to an object: all of it is class-wide.
class PreLoader : public engine::Component {
public:
    using Act = std::function<void(engine::SceneObject*)>;
    using AudioAct = std::function<void(const engine::AudioClipAsset*)>;
    using TemplateAct = std::function<void(engine::Template*)>;

    // A new copy at the scene root, placed as the template is; active as stored.
    static engine::Routine Load(std::string path, Act act);
    // A new copy under `parent`, the template's position, rotation and scale taken as
    // local values; active as stored.
    static engine::Routine Load(std::string path, Act act, engine::SceneObject* parent);
    // As Load(path, act), then the copy is set to `active` once `act` has returned.
    static engine::Routine Load(std::string path, Act act, bool active);
    // As Load(path, act, parent), then the copy is set to `active` once `act` has returned.
    static engine::Routine Load(std::string path, Act act, engine::SceneObject* parent, bool active);
    // The template itself (the root object of its tree, which never runs); no copy.
    // Copy it later with engine::Template::copy(*raw, parent). A broken template
    // counts as not found.
    static engine::Routine LoadRaw(std::string path, Act act);
    // The template itself, as found: its file is read when it is first copied
    // (engine::Template::instantiate) or its tree asked for, so a caller that holds
    // many templates and copies a few reads only those. A broken file is reported
    // then, and the template copies as null.
    static engine::Routine LoadRaw(std::string path, TemplateAct act);
    // The sound clip at `path`.
    static engine::Routine LoadAudio(std::string path, AudioAct act);

    // While set, every load hands over its result at once, without the wait for
    // the next physics step (the loading of a direct start, which skips ahead to
    // the stage). The loads keep their order, so the scene is built as always.
    static inline bool immediate = false;

    // The first T on `obj` itself (not on its children), or null.
    template <class T>
    static T* Get(const engine::SceneObject* obj) {
        return obj ? obj->getComponent<T>() : nullptr;
    }

private:
    static engine::Routine LoadCopy(std::string path, Act act, bool underParent,
                                    engine::Ref<engine::SceneObject> parent, std::optional<bool> active);
    // The template at `path`, read at once (`read`) or only found, handed to `act`.
    static engine::Routine LoadTemplate(std::string path, bool read, TemplateAct act);
    static engine::Template* LookUpTemplate(const std::string& path, bool read);
    static void WarnMissing(const std::string& path);
};

} // namespace Quillmoss

#pragma once

#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

// The readable class name of T ("GameManager", "Quillmoss::Chronos").
template <class T>
std::string TypeNameOf() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    return name;
}

// Base of the one-per-scene managers. Instance finds the one T in the scene, or
// makes an object "(SINGLETON) <class name>" carrying a new one. Once a T has been
// destroyed (the application is ending), Instance yields null for the rest of the run.
template <class T>
class SingletonComponent : public engine::Component {
public:
    static T* Instance() {
        if (quittingRun_ != 0 && applicationIsQuitting()) return nullptr;
        std::lock_guard<std::recursive_mutex> lock(_lock);
        if (T* found = _instance.get()) return found;
        return findOrCreate();
    }

    // True once a T component has been destroyed in this run.
    static bool applicationIsQuitting() {
        engine::Engine* e = engine::Engine::currentOrNull();
        return quittingRun_ != 0 && e && quittingRun_ == e->runId();
    }

    void onDestroy() override { quittingRun_ = engine().runId(); }

private:
    static T* findOrCreate() {
        engine::Scene& scene = engine::Engine::current().scene();
        T* found = scene.findFirst<T>();
        _instance = found ? found->template ref<T>() : engine::Ref<T>();
        if (scene.count<T>() > 1) {
            found->object().setSurvivesSceneLoads(true);
            return found;
        }
        if (!found) {
            engine::SceneObject* holder = scene.createObject("(SINGLETON) " + TypeNameOf<T>());
            T* created = holder->addComponent<T>();
            _instance = created->template ref<T>();
            holder->setSurvivesSceneLoads(true);
        }
        return _instance.get();
    }

    static inline engine::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    // The run in which a T was destroyed; 0 while none has been.
    static inline std::uint64_t quittingRun_ = 0;
};

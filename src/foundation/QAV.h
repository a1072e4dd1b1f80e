#pragma once

#include "foundation/TextOf.h"
#include "platform/core/Log.h"

// The plain switchable logger most of the game's diagnostic lines go through.
// In a distribution build Log and LogWarning fall silent; LogError always writes.
class QAV {
public:
    static inline bool isDebugBuild = true;

    template <class T>
    static void Log(const T& obj) {
        if (isDebugBuild) engine::Log::info(TextOf(obj));
    }
    template <class T>
    static void LogWarning(const T& obj) {
        if (isDebugBuild) engine::Log::warning(TextOf(obj));
    }
    template <class T>
    static void LogError(const T& obj) {
        engine::Log::error(TextOf(obj));
    }
};

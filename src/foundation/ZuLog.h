/*
 * Puts a level tag, with an optional upper-cased type, before a message and sends it to the engine
 * log. The public calls all end in write, where the shared debugActive switch silences every
 * level, errors included.
 */
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "foundation/TextOf.h"
#include "platform/core/Log.h"

// The leveled logger: every line carries the "[Zu >> ...]: " tag.
class ZuLog {
public:
    static inline bool debugActive = true;

    template <class T>
    static void D(const T& msg) {
        write(engine::Log::Level::Info, "[Zu >> DEBUG]: ", msg);
    }
    template <class T>
    static void D(const T& msg, std::string_view type) {
        write(engine::Log::Level::Info, typed(type, "DEBUG"), msg);
    }
    template <class T>
    static void W(const T& msg) {
        write(engine::Log::Level::Warning, "[Zu >> WARNING]: ", msg);
    }
    template <class T>
    static void W(const T& msg, std::string_view type) {
        write(engine::Log::Level::Warning, typed(type, "WARNING"), msg);
    }
    template <class T>
    static void E(const T& msg) {
        write(engine::Log::Level::Error, "[Zu >> ERROR]: ", msg);
    }
    template <class T>
    static void E(const T& msg, std::string_view type) {
        write(engine::Log::Level::Error, typed(type, "ERROR"), msg);
    }
    template <class T>
    static void Dc(const T& msg) {
        write(engine::Log::Level::Info, "[Zu >> CHRONOS >> UTILITY]: ", msg);
    }

private:
    // For example, type "net" with level "DEBUG" gives "[Zu >> NET >> DEBUG]: ".
    static std::string typed(std::string_view type, std::string_view level) {
        std::string upper(type);
        // toupper is undefined for negative values other than EOF, so a char goes through unsigned
        // char first.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return "[Zu >> " + upper + " >> " + std::string(level) + "]: ";
    }
    template <class T>
    static void write(engine::Log::Level level, std::string_view prefix, const T& msg) {
        // Checked before TextOf runs, so a silenced message is never formatted, though a typed
        // prefix has been built by then.
        if (!debugActive) return;
        engine::Log::write(level, std::string(prefix) + TextOf(msg));
    }
};

/*
 * Finds the decoding module on disk, loads it on the first request and hands out its entry
 * function. decoder() tries the candidate files in order under a mutex and remembers the outcome,
 * success or failure, so later calls do not touch the disk. loaded() reads an atomic flag instead
 * and never waits for a load in progress.
 */
#include "platform/video/VideoModule.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace engine {

namespace {

std::mutex g_mutex;
bool g_tried = false;
std::atomic<bool> g_loaded{false};
VideoDecodeEntry g_entry = nullptr;
std::string g_error;

// Beside the running program first (the build tree, a portable copy), then where
// the installed game keeps it.
std::vector<std::filesystem::path> places() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // With no places to try, decoder() reports the module as not installed.
    if (ec) return out;
    out.push_back(self.parent_path() / VideoModule::kFileName);
#ifdef SUNNYSIDE_VIDEO_MODULE_FROM_BIN
    out.push_back((self.parent_path() / SUNNYSIDE_VIDEO_MODULE_FROM_BIN / VideoModule::kFileName).lexically_normal());
#endif
    return out;
}

} // namespace

VideoDecodeEntry VideoModule::decoder(std::string& error) {
    std::lock_guard lock(g_mutex);
    if (!g_tried) {
        // Set whatever the outcome, so a failed load is not tried again in this process.
        g_tried = true;
        std::string reasons;
        for (const auto& file : places()) {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) continue;
            // RTLD_NOW resolves the module's functions at once, so a missing one fails here with a
            // reason and not in the middle of playback.
            void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = dlerror();
                reasons += (reasons.empty() ? "" : "; ") + std::string(why ? why : file.string());
                continue;
            }
            g_entry = reinterpret_cast<VideoDecodeEntry>(dlsym(handle, kVideoDecodeEntryName));
            // The handle stays open on purpose, as the entry points into the module's code.
            if (g_entry) break;
            reasons += (reasons.empty() ? "" : "; ") + file.string() + " has no " + kVideoDecodeEntryName;
            dlclose(handle);
        }
        if (g_entry) {
            g_loaded.store(true);
        } else {
            g_error = reasons.empty() ? std::string("the video module ") + kFileName + " is not installed"
                                      : "the video module cannot be loaded: " + reasons;
        }
    }
    // `error` is left untouched on success.
    if (!g_entry) error = g_error;
    return g_entry;
}

bool VideoModule::loaded() { return g_loaded.load(); }

} // namespace engine

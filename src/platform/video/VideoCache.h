#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// Keeps downloaded videos in a folder of the desktop's cache
// ($XDG_CACHE_HOME/sunnyside/videos): a video is fetched whole the first time
// its address is played and read from the file after that, across launches.
// Files are named by a hash of the address (never by anything the server says),
// written as "<name>.part" and renamed once complete, so a half-done download is
// never played; the folder is made readable by the user alone.
class VideoCache {
public:
    static constexpr std::int64_t kMaxBytes = 64 * 1024 * 1024;
    static constexpr long kTimeoutSeconds = 60;

    explicit VideoCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The file an address is kept in.
    std::filesystem::path fileFor(const std::string& url) const;

    // The cached file for `url`, downloading it first when it is not there yet.
    // Empty with `error` set when it cannot be had; `stop` ends a download early.
    std::filesystem::path fetch(const std::string& url, const std::atomic<bool>& stop, std::string& error) const;

    // Removes the file kept for `url` (it turned out not to play).
    void forget(const std::string& url) const;

private:
    std::filesystem::path folder_;
};

} // namespace engine

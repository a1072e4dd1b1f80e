/*
 * Maps an address to a file name and downloads the video there when no file with content exists.
 * fetch() writes to a ".part" file, lets libcurl fill it through onData() while onProgress()
 * watches the stop flag, and renames it after a complete transfer. The object holds just the
 * folder path, so what is cached is decided by the files on disk alone. forget() uses the same
 * naming, so it removes exactly what fetch() would return.
 */
#include "platform/video/VideoCache.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits: a stable name for an address.
std::string hashName(const std::string& text) {
    // The multiplication is meant to wrap, which is well defined for unsigned types. Changing
    // either constant changes every name, so files already kept would no longer be found.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits, padded with zeros, and the closing null.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

// The address's file extension when it is a short plain one (".mp4", ".ts"),
// which helps the demuxer; else none.
std::string extensionOf(const std::string& url) {
    // The query and fragment go first, so their dots and slashes do not count: "/a/clip.MP4?v=1.2"
    // gives ".mp4".
    std::string path = url.substr(0, url.find_first_of("?#"));
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder or host: "/v1.2/clip" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    if (ext.empty() || ext.size() > 5) return {};
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Only letters and digits pass, so nothing from the address can add a path separator to
        // the file name.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
    }
    return "." + ext;
}

// libcurl takes a return value below the bytes it offered as a write error and ends the transfer,
// so a full disk stops the download.
size_t onData(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(user)) * size;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

} // namespace

fs::path VideoCache::fileFor(const std::string& url) const { return folder_ / (hashName(url) + extensionOf(url)); }

void VideoCache::forget(const std::string& url) const {
    // With the error code, a file that is already gone or cannot be removed raises no exception.
    std::error_code ec;
    fs::remove(fileFor(url), ec);
}

fs::path VideoCache::fetch(const std::string& url, const std::atomic<bool>& stop, std::string& error) const {
    const fs::path file = fileFor(url);
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0) return file;

    // mkdir makes one level, so the parent folder must exist. A folder already there is the usual
    // case and keeps its mode.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder_.string() + ": cannot make the folder: " + std::strerror(errno);
        return {};
    }
    // Kept in the same folder, so that the rename at the end stays within one file system and
    // replaces the name in one step.
    const fs::path part = file.string() + ".part";
    // Truncating discards what an interrupted download left behind.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!out) {
        error = part.string() + ": cannot write: " + std::strerror(errno);
        // Once fdopen succeeds, fclose also closes the descriptor; only when it fails must that be
        // done here, after errno has been read.
        if (fd >= 0) ::close(fd);
        return {};
    }

    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    char curlError[CURL_ERROR_SIZE] = {};
    // Starts as a failure, so a null handle takes the same clean-up path as a failed transfer.
    CURLcode rc = CURLE_FAILED_INIT;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // Makes an HTTP status of 400 or more an error; otherwise the server's error page would be
        // kept as the video.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
        // Keeps libcurl from using signals for its timeouts, as this runs on a worker thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop));
        // The progress function is not called unless this is turned off, and a stop would then go
        // unnoticed.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Sunnyside");
        rc = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
    // Closing writes out what is still buffered, so its result counts as part of the download and
    // comes before the size check.
    const bool written = std::fclose(out) == 0;
    if (rc != CURLE_OK || !written || fs::file_size(part, ec) == 0) {
        error = rc != CURLE_OK ? (curlError[0] ? curlError : curl_easy_strerror(rc))
                               : (written ? "the server sent no data" : "cannot write the file");
        fs::remove(part, ec);
        return {};
    }
    fs::rename(part, file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        fs::remove(part, ec);
        return {};
    }
    return file;
}

} // namespace engine

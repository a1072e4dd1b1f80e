// libcurl, opened with the first download (the cross-promotion list and video,
// the local service stand-ins' HTTP). When it cannot be opened every function
// fails as libcurl fails to start, and curl_easy_strerror names the reason.

// The forwarding definitions below take the options as plain variadic
// arguments, which curl's checking macros would rewrite.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>
#include <string>

#include "platform/libraries/Libraries.h"

namespace engine {

SharedLibrary& curlLibrary() {
    static SharedLibrary library("libcurl.so.4");
    return library;
}

} // namespace engine

namespace {

template <class F>
F* curlFunction(const char* name) {
    return engine::curlLibrary().function<F>(name);
}

} // namespace

CURLcode curl_global_init(long flags) {
    static auto* const f = curlFunction<decltype(curl_global_init)>("curl_global_init");
    return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    static auto* const f = curlFunction<decltype(curl_easy_init)>("curl_easy_init");
    return f ? f() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
    static auto* const f = curlFunction<decltype(curl_easy_cleanup)>("curl_easy_cleanup");
    if (f) f(curl);
}

CURLcode curl_easy_perform(CURL* curl) {
    static auto* const f = curlFunction<decltype(curl_easy_perform)>("curl_easy_perform");
    return f ? f(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    static auto* const f = curlFunction<decltype(curl_easy_strerror)>("curl_easy_strerror");
    if (f) return f(code);
    // Asked only after a call failed, so the reason is known and stays the same.
    static const std::string reason = engine::curlLibrary().error();
    return reason.c_str();
}

// An option's value is a long, a curl_off_t or a pointer (data or callback),
// told apart by the option's number range, as curl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static auto* const f = curlFunction<decltype(curl_easy_setopt)>("curl_easy_setopt");
    if (!f) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = f(curl, option, va_arg(args, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        result = f(curl, option, va_arg(args, curl_off_t));
    } else {
        result = f(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static auto* const f = curlFunction<decltype(curl_easy_getinfo)>("curl_easy_getinfo");
    if (!f) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return f(curl, info, out);
}

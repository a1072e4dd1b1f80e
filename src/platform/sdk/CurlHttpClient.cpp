/*
 * Runs each download on its own thread and brings the result back to the main thread through
 * answered_. get() adds a Request to requests_, perform() fills in its response and queues a
 * pointer to it, and beginFrame() calls the callback, joins the thread and erases the entry.
 * mutex_ guards both containers, and stopping_ tells running transfers to give up.
 */
#include "platform/sdk/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"

namespace engine {

namespace {

// State shared with curl's callbacks for one transfer. It lives on the stack of perform(), which
// outlasts the blocking curl call.
struct Transfer {
    std::string body;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Checked before appending, so the body never grows past maxBody. With a limit of 1000 and 900
    // bytes held, a piece of 100 fits and one of 101 ends the transfer.
    if (t->body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0; // curl stops the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes curl abort, which is how the destructor cuts a running transfer
    // short.
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

void startCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Whole multiples of 1 MiB are shortened: 2097152 gives "2 MiB", 1500 gives "1500 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

CurlHttpClient::CurlHttpClient(Engine& engine, Settings settings) : engine_(engine), settings_(settings) {
    engine_.join(kSlot, *this);
}

CurlHttpClient::~CurlHttpClient() {
    stopping_.store(true);
    engine_.leave(*this);
    std::list<Request> requests;
    {
        // Swapping a std::list keeps its nodes in place, so references held by running threads
        // stay valid. The joins come after the lock is released because perform() needs mutex_ to
        // finish.
        std::lock_guard lock(mutex_);
        requests.swap(requests_);
        answered_.clear();
    }
    for (Request& r : requests)
        if (r.thread.joinable()) r.thread.join();
}

std::size_t CurlHttpClient::pending() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void CurlHttpClient::get(const std::string& url, Done done) {
    engine_.record("http", {{"event", "get"}, {"url", url}});
    std::lock_guard lock(mutex_);
    Request& r = requests_.emplace_back();
    r.url = url;
    r.done = std::move(done);
    // Even an offline failure goes through answered_, so the callback runs in beginFrame() and not
    // inside get().
    if (settings_.offline) {
        r.response.error = "offline";
        r.finished.store(true);
        answered_.push_back(&r);
        return;
    }
    // curl (and the libraries it brings) is loaded and started with the first
    // download, on this thread, so a run that downloads nothing never loads it.
    startCurl();
    // mutex_ is still held here, and perform() must take it to queue its answer, so beginFrame()
    // cannot meet this request before its thread handle is stored.
    r.thread = std::thread([this, &r] { perform(r); });
}

void CurlHttpClient::perform(Request& request) {
    Response response;
    Transfer t;
    t.maxBody = settings_.maxBody;
    t.stopping = &stopping_;
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "cannot start a transfer";
    } else {
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
        // Keeps curl from using signals for timeouts, which is unsafe with transfers on several
        // threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // This stops a transfer whose announced size is too large; onBody() catches a body that
        // grows past the limit without having announced it.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxBody));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        // curl calls the progress function only when this option is 0.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Sunnyside");
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        // Tested before the general error, because a transfer stopped by onBody() would otherwise
        // be reported as a plain write error.
        if (rc == CURLE_FILESIZE_EXCEEDED || t.tooLarge) {
            response.error = "the answer is larger than " + sizeText(settings_.maxBody);
        } else if (rc != CURLE_OK) {
            response.error = errorText[0] ? errorText : curl_easy_strerror(rc);
        } else if (response.status >= 400) {
            response.error = "HTTP status " + std::to_string(response.status);
        } else {
            response.body = std::move(t.body);
        }
        curl_easy_cleanup(curl);
    }
    // The response is stored and queued under one lock, so the main thread sees it complete.
    std::lock_guard lock(mutex_);
    request.response = std::move(response);
    request.finished.store(true);
    if (!stopping_.load()) answered_.push_back(&request);
}

void CurlHttpClient::beginFrame() {
    // Most frames have no answer: they take the lock once and make nothing.
    std::vector<Request*> answered;
    {
        std::lock_guard lock(mutex_);
        if (answered_.empty()) return;
        answered.assign(answered_.begin(), answered_.end());
        answered_.clear();
    }
    // Callbacks run without mutex_, so one may call get() again; list nodes do not move, and the
    // pointers stay good.
    for (Request* r : answered) {
        const Response& resp = r->response;
        engine_.record("http", {{"event", "done"},
                                {"url", r->url},
                                {"ok", resp.ok()},
                                {"status", resp.status},
                                {"bytes", resp.body.size()},
                                {"error", resp.error}});
        if (r->done) runGuarded("http answer", [&] { r->done(resp); });
        std::lock_guard lock(mutex_);
        // The thread queued its answer as its last step under mutex_ and has since released it, so
        // joining with the lock held cannot deadlock. The join must come before the entry, and the
        // thread object in it, is erased.
        if (r->thread.joinable()) r->thread.join();
        requests_.remove_if([r](const Request& x) { return &x == r; });
    }
}

} // namespace engine

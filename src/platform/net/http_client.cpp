#include "http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const std::function<bool(std::string_view)>* sink;
    uint64_t bytes = 0;
    bool stoppedBySink = false;
    bool idleExpired = false;
    std::chrono::milliseconds idle;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    curl_off_t lastCount = 0;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->bytes += n;
    t->lastActivity = std::chrono::steady_clock::now();
    if (n && !(*t->sink)(std::string_view(data, n))) {
        t->stoppedBySink = true;
        return 0;  // makes curl stop with a write error
    }
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    auto now = std::chrono::steady_clock::now();
    if (downloaded != t->lastCount) {
        t->lastCount = downloaded;
        t->lastActivity = now;
        return 0;
    }
    if (now - t->lastActivity > t->idle) {
        t->idleExpired = true;
        return 1;  // aborts the transfer
    }
    return 0;
}

struct CurlUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

std::string HttpClient::hostOf(const std::string& url) {
    std::unique_ptr<CURLU, CurlUrlDeleter> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    char* scheme = nullptr;
    char* host = nullptr;
    std::string result;
    if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        std::string s = scheme;
        if (s == "http" || s == "https") result = host;
    }
    curl_free(scheme);
    curl_free(host);
    return result;
}

HttpResult HttpClient::get(const std::string& url,
                           const std::function<bool(std::string_view)>& sink) const {
    HttpResult result;
    std::string host = hostOf(url);
    std::unique_ptr<CURLU, CurlUrlDeleter> address(curl_url());
    if (host.empty() || !address ||
        curl_url_set(address.get(), CURLUPART_URL, url.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
        result.error = "not an http:// address: " + url;
        return result;
    }
    // Credentials in the address would add an Authorization line (and go out in the clear):
    // the request carries none.
    curl_url_set(address.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(address.get(), CURLUPART_PASSWORD, nullptr, 0);
    globalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = "cannot start the HTTP client";
        return result;
    }
    // Exactly three header lines: our Host (the name without port) replaces curl's, the
    // empty "Accept:" removes the one curl adds by itself.
    curl_slist* raw = nullptr;
    for (const std::string& line :
         {"Host: " + host, std::string("User-agent: Mozilla/3.0 compatible"),
          std::string("Connection: close"), std::string("Accept:")})
        raw = curl_slist_append(raw, line.c_str());
    std::unique_ptr<curl_slist, SlistDeleter> headers(raw);

    Transfer transfer{&sink};
    transfer.idle = options_.idleTimeout;
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_CURLU, address.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);  // the path goes out as the address has it
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 0L);  // an error status's body counts too
    curl_easy_setopt(c, CURLOPT_PROXY, "");        // straight to the host, whatever the env says
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    if (!options_.unixSocket.empty())
        curl_easy_setopt(c, CURLOPT_UNIX_SOCKET_PATH, options_.unixSocket.c_str());

    CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    result.bodyBytes = transfer.bytes;
    result.timedOut = transfer.idleExpired || code == CURLE_OPERATION_TIMEDOUT;
    if (code == CURLE_OK) {
        result.complete = true;
    } else if (transfer.idleExpired) {
        result.error = "no answer for " + std::to_string(options_.idleTimeout.count()) + " ms";
    } else if (transfer.stoppedBySink) {
        result.error = "the body could not be kept";
    } else {
        result.error = *errorText ? errorText : curl_easy_strerror(code);
    }
    return result;
}

std::string HttpClient::getBody(const std::string& url, HttpResult* result) const {
    std::string body;
    HttpResult r = get(url, [&](std::string_view piece) {
        body.append(piece);
        return true;
    });
    if (result) *result = r;
    return body;
}

}  // namespace net

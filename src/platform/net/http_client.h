#pragma once
// One HTTP/1.1 GET, exactly as the supplier's download server expects it: the request line and
// the three header lines "Host", "User-agent" and "Connection: close", nothing else. The body is
// read by content-length, chunked transfer or until the server closes; the status is not looked
// at and redirections are not followed. Connection and idle time-outs end a dead transfer.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace net {

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{5000};
    // No byte for this long ends the transfer: a server that accepts and never answers must
    // not hold the launcher for ever.
    std::chrono::milliseconds idleTimeout{30000};
    // The path of a local (Unix domain) socket on which the server listens, used in place of
    // connecting to the address's host, which is then only named on the Host line. Lets tests
    // and the fuzz target serve an answer without a network. Empty: connect as usual.
    std::string unixSocket;
};

struct HttpResult {
    bool complete = false;  // a status line came and the body was read to its end
    long status = 0;        // as the server sent it; callers do not judge it
    uint64_t bodyBytes = 0;
    bool timedOut = false;  // the connection or the idle time-out ended it
    std::string error;      // why it is not complete
};

class HttpClient {
  public:
    explicit HttpClient(HttpOptions options = {}) : options_(options) {}

    // GETs `url` ("http://host[:port]/path[?query]"), handing the body to `sink` piece by
    // piece; a sink that returns false stops the transfer (the result is then not complete).
    HttpResult get(const std::string& url, const std::function<bool(std::string_view)>& sink) const;

    // The whole body in memory (for small answers such as a signature); `result` reports how
    // it went.
    std::string getBody(const std::string& url, HttpResult* result = nullptr) const;

    // The host name as the Host line gives it: without port, IPv6 literals in brackets.
    // Empty for an address that is not http:// or https://.
    static std::string hostOf(const std::string& url);

  private:
    HttpOptions options_;
};

}  // namespace net

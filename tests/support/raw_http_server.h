#pragma once
// A tiny HTTP server for tests, on 127.0.0.1 and a free port: each request's raw bytes are kept,
// and each path answers with bytes written exactly as scripted (headers of any spelling,
// chunked bodies, answers cut short), then closes or keeps the connection open, or never
// answers at all.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class RawHttpServer {
  public:
    struct Answer {
        std::string bytes;      // written as they are, after the request has come
        bool keepOpen = false;  // leave the connection open afterwards (until the test ends)
        bool silent = false;    // read the request and never answer
    };

    RawHttpServer();
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    void answer(const std::string& path, Answer answer);  // path as in the request line
    int port() const { return port_; }
    std::string url(const std::string& path) const;

    std::vector<std::string> requests() const;  // raw bytes of each request, in order

    // Helpers for common answers.
    static std::string withLength(const std::string& body, int status = 200,
                                  const std::string& lengthName = "Content-Length");
    static std::string chunked(const std::vector<std::string>& chunks);

  private:
    void serve();
    void handle(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::vector<int> heldOpen_;
};

}  // namespace testing_support

#pragma once
// A server on a local (Unix domain) socket that answers every connection with the same bytes,
// for the HTTP client's tests and fuzz target, which need no network: it reads the request up
// to its blank line, writes the answer as it is, ends its side so that the client sees the
// end, and waits for the client to close. One connection at a time, on a thread of its own.
// Header-only, so that the fuzz target uses it without the test framework.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

class UnixAnswerServer {
  public:
    explicit UnixAnswerServer(std::string path) : path_(std::move(path)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.size() >= sizeof address.sun_path) throw std::invalid_argument("path too long");
        std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
        ::unlink(path_.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0)
            throw std::runtime_error("cannot listen on " + path_);
        thread_ = std::thread([this] { serve(); });
    }
    ~UnixAnswerServer() {
        ::shutdown(listener_, SHUT_RDWR);  // wakes the pending accept
        thread_.join();
        ::close(listener_);
        ::unlink(path_.c_str());
    }
    UnixAnswerServer(const UnixAnswerServer&) = delete;
    UnixAnswerServer& operator=(const UnixAnswerServer&) = delete;

    const std::string& path() const { return path_; }
    void setAnswer(std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(bytes);
    }
    std::string lastRequest() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }

  private:
    void serve() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;  // the listener was shut down
            }
            std::string request, answer;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                request_ = request;
                answer = answer_;
            }
            for (size_t done = 0; done < answer.size();) {
                const ssize_t n =
                    ::send(fd, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += size_t(n);
            }
            ::shutdown(fd, SHUT_WR);
            // Closing with unread bytes would reset the connection before the client read all.
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            ::close(fd);
        }
    }

    std::string path_;
    int listener_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string answer_, request_;
};

}  // namespace testing_support

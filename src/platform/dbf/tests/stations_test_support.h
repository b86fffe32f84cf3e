#pragma once
// Other stations in processes of their own, for tests of shared use: a child process with its own
// drive table, error handler and work areas over the same folder, as a module program on
// another workstation has; and a child that holds a lock until it is told to let go. Any error
// a station meets ends its process with status 3, after printing it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/dbf/work_areas.h"
#include "platform/os/system.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/network_error.h"
#include "platform/runtime/silent_ui.h"

namespace dbf_test {

class FatalErrors : public rt::ErrorHandler {
  public:
    FatalErrors() : rt::ErrorHandler(ui_) {}
    rt::ErrorAction raise(const rt::Error& e) override {
        std::fprintf(stderr, "station %d: %s\n", int(::getpid()), e.summary().c_str());
        std::fflush(stderr);
        ::_exit(3);
    }

  private:
    rt::SilentUi ui_;
};

// The engine of one station, on drive C: at `root`.
struct Station {
    explicit Station(const std::filesystem::path& root) {
        os::DriveTable drives;
        drives.add(os::Drive{'C', root.string(), false});
        sys = std::make_unique<os::System>(drives, netErr);
        db = std::make_unique<dbf::WorkAreas>(*sys, errors, netErr);
    }
    rt::NetworkError netErr;
    FatalErrors errors;
    std::unique_ptr<os::System> sys;
    std::unique_ptr<dbf::WorkAreas> db;
};

// Runs `body` in a child process; its return value is the exit status.
inline pid_t startProcess(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 3;
        try {
            status = body();
        } catch (...) {
            std::fprintf(stderr, "station %d: exception\n", int(::getpid()));
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
    return pid;
}

// The exit status of a child (-1 when it did not exit normally).
inline int waitProcess(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A child process that takes a lock on a file of its own open (`take`: true when held) and
// keeps it until the holder is destroyed.
class LockHolder {
  public:
    LockHolder(const std::string& path, const std::function<bool(int fd)>& take) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = startProcess([&] {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDWR);
            const char held = fd >= 0 && take(fd) ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) return 1;
            char c;
            while (::read(release[0], &c, 1) > 0) {
            }
            return 0;
        });
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 'n';
        held_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { letGo(); }
    bool held() const { return held_; }
    void letGo() {
        if (pid_ <= 0) return;
        ::close(release_);
        waitProcess(pid_);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

}  // namespace dbf_test

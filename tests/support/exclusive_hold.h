#pragma once
// A file held as a module program that opened it exclusively holds it: another open of the
// file with the exclusive share-mode locks, kept until the hold is destroyed. The locks belong
// to that open, not to the process, so the engine's own opens meet them as they would meet
// another station's. Header-only, so that test_support needs no os library of its own.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/share_lock.h"

namespace testing_support {

class ExclusiveHold {
  public:
    explicit ExclusiveHold(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {
        holding_ = fd_ >= 0 && os::acquireShareMode(fd_, true) == os::ShareResult::Ok;
    }
    ~ExclusiveHold() {
        if (fd_ >= 0) ::close(fd_);
    }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    bool holding() const { return holding_; }

  private:
    int fd_;
    bool holding_ = false;
};

}  // namespace testing_support

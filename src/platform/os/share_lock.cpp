#include "share_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace os {

bool tryLockRange(int fd, int64_t start, int64_t length, bool exclusive) {
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;  // required for OFD locks
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlockRange(int fd, int64_t start, int64_t length) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    fcntl(fd, F_OFD_SETLK, &fl);
}

ShareResult acquireShareMode(int fd, bool exclusive) {
    if (tryLockRange(fd, kShareModeByte, 1, exclusive)) return ShareResult::Ok;
    return (errno == EAGAIN || errno == EACCES) ? ShareResult::Refused : ShareResult::Failed;
}

bool heldExclusivelyElsewhere(const std::string& hostPath) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareModeByte;
    fl.l_len = 1;
    fl.l_pid = 0;
    bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace os

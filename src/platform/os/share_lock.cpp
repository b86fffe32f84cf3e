#include "share_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "lock_offsets.h"

namespace os {

namespace {

// File systems whose flock() is a whole-file byte-range lock on the server (NFS since Linux
// 2.6.12, SMB since 5.5): there it would collide with every record lock of another station.
constexpr long kNfsMagic = 0x6969;
constexpr long kCifsMagic = long(0xFF534D42);
constexpr long kSmb2Magic = long(0xFE534D42);

bool flockHasOwnSemantics(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    const long type = long(fs.f_type);
    return type != kNfsMagic && type != kCifsMagic && type != kSmb2Magic;
}

}  // namespace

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
    if (!tryLockRange(fd, locks::kShareModeByte, 1, exclusive))
        return (errno == EAGAIN || errno == EACCES) ? ShareResult::Refused : ShareResult::Failed;
    if (!flockHasOwnSemantics(fd)) return ShareResult::Ok;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return ShareResult::Ok;
    const int err = errno;
    if (err != EWOULDBLOCK) return ShareResult::Ok;  // no flock() there: the byte lock stands alone
    unlockRange(fd, locks::kShareModeByte, 1);
    errno = err;
    return ShareResult::Refused;
}

bool heldExclusivelyElsewhere(const std::string& hostPath) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = locks::kShareModeByte;
    fl.l_len = 1;
    fl.l_pid = 0;
    bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    if (!held && flockHasOwnSemantics(fd))
        held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // gives back the flock() taken to test
    return held;
}

}  // namespace os

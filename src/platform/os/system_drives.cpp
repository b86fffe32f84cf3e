// Drive checks of the stand-in for Windows: present, writable, free bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "../runtime/ascii_case.h"
#include "system.h"

namespace os {

namespace {

// A removable drive's folder only counts while something is mounted on it: its device differs
// from its parent's (or it is "/" itself).
bool isMountPoint(const std::string& folder, const struct stat& st) {
    struct stat parent;
    std::string up = folder == "/" ? folder : folder + "/..";
    if (::stat(up.c_str(), &parent) != 0) return false;
    return st.st_dev != parent.st_dev || st.st_ino == parent.st_ino;
}

}  // namespace

bool System::drivePresent(char letter) const {
    if (!isDriveLetter(letter)) letter = currentDrive();
    const Drive* drive = drives_.find(letter);
    if (!drive) return false;
    struct stat st;
    if (::stat(drive->hostRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return !drive->removable || isMountPoint(drive->hostRoot, st);
}

bool System::driveWritable(char letter) const {
    if (!isDriveLetter(letter)) letter = currentDrive();
    if (!drivePresent(letter)) return false;
    // The drive's current folder: the current directory when it is the current drive (the
    // process keeps one current directory), its root otherwise. The test works on the host
    // path directly, so the current directory is never changed.
    std::string folder = rt::upperAscii(letter) == currentDrive() ? hostCurrentDir()
                                                                  : drives_.find(letter)->hostRoot;
    std::string probe = (folder == "/" ? "" : folder) + "/wwxxyyzz.xyz";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

uint64_t System::driveFreeBytes(char letter) const {
    if (!isDriveLetter(letter)) letter = currentDrive();
    if (!drivePresent(letter)) return 0;
    struct statvfs vfs;
    if (::statvfs(drives_.find(letter)->hostRoot.c_str(), &vfs) != 0) return 0;
    return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

}  // namespace os

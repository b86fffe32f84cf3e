// Files and folders of the stand-in for Windows.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "../runtime/ascii_case.h"
#include "platform/runtime/network_error.h"
#include "share_lock.h"
#include "system.h"

namespace os {

namespace {

// A name the system never finds: empty, or ending in a folder separator.
bool namesNoFile(const std::string& path) {
    return path.empty() || path.back() == '\\' || path.back() == '/';
}

bool statRegular(const std::string& host, struct stat& st) {
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool copyBytes(int from, int to) {
    std::vector<char> buffer(1 << 18);
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!writeAll(to, buffer.data(), static_cast<size_t>(n))) return false;
    }
}

}  // namespace

bool System::fileExists(const std::string& path) const {
    if (namesNoFile(path)) return false;
    try {
        struct stat st;
        return statRegular(hostPath(path), st);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

std::optional<int64_t> System::fileSize(const std::string& path) const {
    if (namesNoFile(path)) return std::nullopt;
    try {
        struct stat st;
        if (!statRegular(hostPath(path), st)) return std::nullopt;
        return static_cast<int64_t>(st.st_size);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<FileTime> System::fileTime(const std::string& path) const {
    if (namesNoFile(path)) return std::nullopt;
    try {
        struct stat st;
        if (!statRegular(hostPath(path), st)) return std::nullopt;
        return FileTime{st.st_mtime};
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

bool System::setFileTime(const std::string& path, FileTime time) const {
    if (namesNoFile(path)) return false;
    try {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;  // the last access stays
        times[1].tv_sec = time.modified;
        times[1].tv_nsec = 0;
        return ::utimensat(AT_FDCWD, hostPath(path).c_str(), times, 0) == 0;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

CopyResult System::copyFile(const std::string& from, const std::string& to) const {
    if (namesNoFile(from) || namesNoFile(to)) return CopyResult::Failed;
    std::string src, dst;
    try {
        src = hostPath(from);
        dst = hostPath(to);
    } catch (const std::invalid_argument&) {
        return CopyResult::Failed;
    }
    auto busy = [this] {
        netErr_.set();
        return CopyResult::Busy;
    };

    Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return (errno == EACCES || errno == EPERM) ? busy() : CopyResult::Failed;
    struct stat st;
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return CopyResult::Failed;
    // Reading under a shared share-mode lock: a program holding the file exclusively (a table
    // being rebuilt, say) makes the copy a skipped one, never a half-written one.
    switch (acquireShareMode(in.get(), false)) {
        case ShareResult::Ok:
            break;
        case ShareResult::Refused:
            return busy();
        case ShareResult::Failed:
            return CopyResult::Failed;
    }

    // A target that another program holds exclusively is not pulled from under it.
    if (heldExclusivelyElsewhere(dst)) return CopyResult::Failed;

    // The copy is written beside the target and renamed over it at the end, so a failure
    // half-way leaves the old target as it was.
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temp = dst + ".~cp" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
        out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST) return CopyResult::Failed;
    }
    if (out < 0) return CopyResult::Failed;

    struct timespec times[2] = {st.st_atim, st.st_mtim};
    bool ok = copyBytes(in.get(), out) && ::fchmod(out, st.st_mode & 0777) == 0 &&
              ::futimens(out, times) == 0;
    if (::close(out) != 0) ok = false;  // a late write error shows up here
    if (ok) ok = ::rename(temp.c_str(), dst.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return CopyResult::Failed;
    }
    return CopyResult::Ok;
}

bool System::deleteFile(const std::string& path) const {
    if (namesNoFile(path)) return false;
    try {
        std::string host = hostPath(path);
        struct stat st;
        if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
        return ::unlink(host.c_str()) == 0;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

bool System::renameFile(const std::string& from, const std::string& to) const {
    if (namesNoFile(from) || namesNoFile(to)) return false;
    try {
        std::string src = hostPath(from), dst = hostPath(to);
        // Like Windows, a rename never replaces an existing file; only a change of letter case
        // of one and the same file is let through.
        if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST && rt::equalsIgnoringCase(src, dst) && src != dst)
            return ::rename(src.c_str(), dst.c_str()) == 0;
        return false;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

bool System::dirExists(const std::string& path) const {
    if (path.empty()) return false;
    try {
        struct stat st;
        return ::stat(hostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

bool System::makeDir(const std::string& path) const {
    if (path.empty()) return false;
    try {
        return ::mkdir(hostPath(path).c_str(), 0777) == 0;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

std::vector<std::string> System::listFiles(const std::string& directory,
                                           const std::string& mask) const {
    std::vector<std::string> names;
    std::string host;
    try {
        host = hostPath(directory.empty() ? std::string(".") : directory);
    } catch (const std::invalid_argument&) {
        return names;
    }
    DIR* d = ::opendir(host.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string name(e->d_name);
        if (!maskMatches(mask, name)) continue;
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            regular = ::stat((host + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.push_back(std::move(name));
    }
    ::closedir(d);
    return names;
}

namespace {

bool globMatch(std::string_view mask, std::string_view name) {
    // Iterative '*' backtracking: linear in practice, no recursion on long masks.
    size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() &&
            (mask[m] == '?' || rt::upperAscii(mask[m]) == rt::upperAscii(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

bool System::maskMatches(const std::string& mask, const std::string& name) {
    if (globMatch(mask, name)) return true;
    // DOS conventions: "NAME.*" also takes a name without an extension ("*.*" takes every
    // name), and "NAME." takes only names without one.
    bool hasDot = name.find('.') != std::string::npos;
    std::string_view m(mask);
    if (!hasDot && m.size() >= 2 && m.substr(m.size() - 2) == ".*")
        return globMatch(m.substr(0, m.size() - 2), name);
    if (!hasDot && m.size() >= 1 && m.back() == '.')
        return globMatch(m.substr(0, m.size() - 1), name);
    return false;
}

}  // namespace os

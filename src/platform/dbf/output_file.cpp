#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "../os/share_lock.h"
#include "../runtime/ascii_case.h"
#include "dbf_failure.h"

namespace dbf {

namespace {
constexpr size_t kBufferBytes = 1 << 20;

[[noreturn]] void createError(const std::string& path, int err) {
    rt::Error e = dbfError(rt::gencode::kCreate, 1004, "Create error", "", path, err);
    e.canRetry = e.canDefault = true;
    throw DbfFailure(e);
}
}  // namespace

OutputFile::OutputFile(const std::string& hostPath) : path_(hostPath) {
    fd_ = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) createError(hostPath, errno);
    if (os::acquireShareMode(fd_, true) != os::ShareResult::Ok) {
        int err = errno;
        ::close(fd_);
        fd_ = -1;
        createError(hostPath, err);
    }
    if (::ftruncate(fd_, 0) != 0) {
        int err = errno;
        ::close(fd_);
        fd_ = -1;
        createError(hostPath, err);
    }
    buf_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::drain() {
    const char* p = buf_.data();
    size_t n = buf_.size();
    while (n > 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throwWriteError(path_, w < 0 ? errno : ENOSPC);
        p += w;
        n -= size_t(w);
        written_ += uint64_t(w);
    }
    buf_.clear();
}

void OutputFile::spill(std::string_view bytes) {
    drain();
    if (bytes.size() >= buf_.capacity()) {
        buf_.assign(bytes.begin(), bytes.end());
        drain();
        buf_.reserve(kBufferBytes);
    } else {
        buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    }
}

char* OutputFile::reserve(size_t n) {
    if (n > buf_.capacity() - buf_.size()) drain();
    if (n > buf_.capacity()) buf_.reserve(n);
    size_t at = buf_.size();
    buf_.resize(at + n);
    return buf_.data() + at;
}

void OutputFile::writeAt(uint64_t offset, std::string_view bytes) {
    drain();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throwWriteError(path_, w < 0 ? errno : ENOSPC);
        done += size_t(w);
    }
}

void OutputFile::close() {
    if (fd_ < 0) return;
    drain();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throwWriteError(path_, errno);
}

void removeStaleIndex(const std::string& tableHostPath) {
    namespace fs = std::filesystem;
    fs::path p(tableHostPath);
    std::string stem = rt::upperAscii(p.stem().string());
    std::error_code ec;
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& q = it->path();
        if (rt::upperAscii(q.stem().string()) == stem &&
            rt::upperAscii(q.extension().string()) == ".CDX")
            fs::remove(q, ec);
    }
}

bool isStructuralIndex(const std::string& tableHostPath, const std::string& indexHostPath) {
    namespace fs = std::filesystem;
    const fs::path t(tableHostPath), i(indexHostPath);
    if (rt::upperAscii(i.extension().string()) != ".CDX" ||
        rt::upperAscii(i.stem().string()) != rt::upperAscii(t.stem().string()))
        return false;
    const fs::path td = t.has_parent_path() ? t.parent_path() : fs::path(".");
    const fs::path id = i.has_parent_path() ? i.parent_path() : fs::path(".");
    std::error_code ec;
    return td == id || fs::equivalent(td, id, ec);
}

}  // namespace dbf

#include "fpt_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dbf_failure.h"
#include "dbf_format.h"
#include "field_codec.h"

namespace dbf {

namespace fmt = format;

namespace {
bool preadExact(int fd, char* buf, size_t n, uint64_t off) {
    while (n > 0) {
        ssize_t r = ::pread(fd, buf, n, off_t(off));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        buf += r;
        n -= size_t(r);
        off += uint64_t(r);
    }
    return true;
}
void pwriteExact(int fd, const char* buf, size_t n, uint64_t off, const std::string& file) {
    while (n > 0) {
        ssize_t r = ::pwrite(fd, buf, n, off_t(off));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throwWriteError(file, r < 0 ? errno : ENOSPC);
        buf += r;
        n -= size_t(r);
        off += uint64_t(r);
    }
}
}  // namespace

FptFile::FptFile(int fd, std::string path, uint32_t blockSize, uint32_t nextFree)
    : fd_(fd), path_(std::move(path)), blockSize_(blockSize), nextFree_(nextFree) {}

FptFile::~FptFile() {
    try {
        flush();
    } catch (...) {
    }
    endBulkRead();
    ::close(fd_);
}

std::unique_ptr<FptFile> FptFile::open(const std::string& hostPath, bool writable) {
    int fd = ::open(hostPath.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        rt::Error e =
            dbfError(rt::gencode::kOpen, 1001, "Open error", "memo file", hostPath, errno);
        e.canRetry = e.canDefault = true;
        throw DbfFailure(e);
    }
    char h[fmt::kFptHeaderSize];
    if (!preadExact(fd, h, sizeof h, 0)) {
        ::close(fd);
        throwCorrupt(hostPath, "memo file header shorter than 512 bytes");
    }
    uint32_t nextFree = codec::readBe32(h + fmt::kFptNextFreeOffset);
    uint32_t blockSize = uint32_t(uint8_t(h[fmt::kFptBlockSizeOffset])) << 8 |
                         uint8_t(h[fmt::kFptBlockSizeOffset + 1]);
    if (blockSize == 0) {
        ::close(fd);
        throwCorrupt(hostPath, "memo block size 0");
    }
    auto f = std::unique_ptr<FptFile>(new FptFile(fd, hostPath, blockSize, nextFree));
    f->nextFree_ = f->usableNextFree(nextFree);
    return f;
}

std::unique_ptr<FptFile> FptFile::create(const std::string& hostPath, uint32_t blockSize) {
    int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        rt::Error e =
            dbfError(rt::gencode::kCreate, 1004, "Create error", "memo file", hostPath, errno);
        e.canRetry = e.canDefault = true;
        throw DbfFailure(e);
    }
    if (blockSize == 0) blockSize = fmt::kFptDefaultBlockSize;
    auto f = std::unique_ptr<FptFile>(new FptFile(fd, hostPath, blockSize, 0));
    f->nextFree_ = f->blocksFor(fmt::kFptHeaderSize);
    char h[fmt::kFptHeaderSize] = {};
    codec::writeBe32(h + fmt::kFptNextFreeOffset, f->nextFree_);
    h[fmt::kFptBlockSizeOffset] = char(uint8_t(blockSize >> 8));
    h[fmt::kFptBlockSizeOffset + 1] = char(uint8_t(blockSize));
    pwriteExact(fd, h, sizeof h, 0, hostPath);
    // The header area is padded out to whole blocks, as FoxPro does.
    uint64_t dataStart = uint64_t(f->nextFree_) * blockSize;
    if (dataStart > sizeof h) {
        std::string pad(dataStart - sizeof h, '\0');
        pwriteExact(fd, pad.data(), pad.size(), sizeof h, hostPath);
    }
    return f;
}

uint32_t FptFile::blocksFor(uint64_t bytes) const {
    return uint32_t((bytes + blockSize_ - 1) / blockSize_);
}

uint32_t FptFile::usableNextFree(uint32_t named) const {
    const uint64_t minFree = blocksFor(fmt::kFptHeaderSize);
    const uint64_t end = blocksFor(fileSize());
    if (named < minFree || named > end) return uint32_t(std::max(minFree, end));
    return named;
}

uint64_t FptFile::fileSize() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : 0;
}

std::string FptFile::read(uint32_t block) {
    if (block == 0) return {};
    const uint64_t start = uint64_t(block) * blockSize_;
    const uint64_t size = fileSize();
    if (start < fmt::kFptHeaderSize)
        throwCorrupt(path_, "memo block " + std::to_string(block) + " inside the header");
    if (start + fmt::kFptBlockHeadSize > size)
        throwCorrupt(path_, "memo block " + std::to_string(block) + " past the end of the file");
    char head[fmt::kFptBlockHeadSize];
    if (!preadExact(fd_, head, sizeof head, start)) throwReadError(path_, errno);
    uint32_t length = codec::readBe32(head + 4);
    if (uint64_t(length) > size - start - fmt::kFptBlockHeadSize)
        throwCorrupt(path_, "memo at block " + std::to_string(block) + " longer than the file");
    std::string out(length, '\0');
    if (length > 0 && !preadExact(fd_, out.data(), length, start + fmt::kFptBlockHeadSize))
        throwReadError(path_, errno);
    return out;
}

void FptFile::beginBulkRead() {
    endBulkRead();
    const uint64_t size = fileSize();
    if (size <= fmt::kFptHeaderSize) return;
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return;  // view() reads each memo with read() instead
    map_ = static_cast<const char*>(p);
    mapLen_ = size;
}

void FptFile::endBulkRead() {
    if (map_) ::munmap(const_cast<char*>(map_), mapLen_);
    map_ = nullptr;
    mapLen_ = 0;
}

std::string_view FptFile::view(uint32_t block, std::string& scratch) {
    const uint64_t start = uint64_t(block) * blockSize_;
    if (map_ && block != 0 && start >= fmt::kFptHeaderSize &&
        start + fmt::kFptBlockHeadSize <= mapLen_) {
        const uint32_t length = codec::readBe32(map_ + start + 4);
        if (uint64_t(length) <= mapLen_ - start - fmt::kFptBlockHeadSize)
            return std::string_view(map_ + start + fmt::kFptBlockHeadSize, length);
    }
    // Memos written after the mapping was made, and every fault, as read() finds them.
    scratch = read(block);
    return scratch;
}

uint32_t FptFile::write(const std::string& bytes, uint32_t oldBlock, uint32_t type) {
    if (bytes.empty()) return 0;
    const uint64_t need = fmt::kFptBlockHeadSize + uint64_t(bytes.size());
    uint32_t block = 0;
    if (oldBlock != 0 && uint64_t(oldBlock) * blockSize_ >= fmt::kFptHeaderSize) {
        // Reuse the old memo's blocks when the new bytes fit in them.
        char head[fmt::kFptBlockHeadSize];
        uint64_t start = uint64_t(oldBlock) * blockSize_;
        if (start + sizeof head <= fileSize() && preadExact(fd_, head, sizeof head, start)) {
            uint64_t oldNeed = fmt::kFptBlockHeadSize + uint64_t(codec::readBe32(head + 4));
            if (blocksFor(need) <= blocksFor(oldNeed) && oldBlock + blocksFor(oldNeed) <= nextFree_)
                block = oldBlock;
        }
    }
    if (block == 0) {
        if (uint64_t(nextFree_) + blocksFor(need) > 0xFFFFFFFFull) throwWriteError(path_, EFBIG);
        block = nextFree_;
        nextFree_ += blocksFor(need);
        headerDirty_ = true;
    }
    std::string out(size_t(blocksFor(need)) * blockSize_, '\0');
    codec::writeBe32(out.data(), type);
    codec::writeBe32(out.data() + 4, uint32_t(bytes.size()));
    std::memcpy(out.data() + fmt::kFptBlockHeadSize, bytes.data(), bytes.size());
    pwriteExact(fd_, out.data(), out.size(), uint64_t(block) * blockSize_, path_);
    return block;
}

uint32_t FptFile::writeShared(const std::string& bytes, uint32_t oldBlock, uint32_t type) {
    // Another program may have handed out blocks since this file last did: only the header as
    // the file holds it now, under the lock, says which are free.
    char h[4];
    if (!preadExact(fd_, h, sizeof h, fmt::kFptNextFreeOffset)) throwReadError(path_, errno);
    nextFree_ = usableNextFree(codec::readBe32(h));
    headerDirty_ = false;
    try {
        const uint32_t block = write(bytes, oldBlock, type);
        flush();
        return block;
    } catch (...) {
        // The blocks stay free as far as the file says; nothing writes this header later,
        // outside the lock.
        headerDirty_ = false;
        throw;
    }
}

void FptFile::flush() {
    if (!headerDirty_) return;
    char h[4];
    codec::writeBe32(h, nextFree_);
    pwriteExact(fd_, h, 4, fmt::kFptNextFreeOffset, path_);
    headerDirty_ = false;
}

}  // namespace dbf

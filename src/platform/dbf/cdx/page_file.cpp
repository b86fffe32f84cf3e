#include "page_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cdx_error.h"
#include "platform/dbf/index_file.h"

namespace dbf::cdx {

namespace {
// About 16 MB of pages: the interior pages and most leaves of a million-key index stay cached,
// while memory stays bounded whatever the size of the file.
constexpr size_t kCacheLimit = 32768;
constexpr uint64_t kReadAhead = 16 * kPageSize;
// Places of the table of recent pages: one per page of the file, within these bounds.
constexpr size_t kRecentFew = 64;
constexpr size_t kRecentMost = 16384;
}  // namespace

PageFile::PageFile(int fd, uint64_t size, bool writable)
    : fd_(fd), size_(size), writable_(writable) {
    cache_.reserve(1024);
    size_t recent = kRecentFew;
    while (recent < kRecentMost && recent < size / kPageSize) recent *= 2;
    recent_.resize(recent);
}

PageFile::~PageFile() {
    try {
        if (writable_) flush();
    } catch (...) {
        // Reported by the owner's explicit flush; a destructor must not throw.
    }
    ::close(fd_);
}

void PageFile::checkOffset(uint32_t offset) const {
    if (offset % kPageSize != 0 || uint64_t(offset) + kPageSize > size_)
        throw CdxError::corrupt("page offset " + std::to_string(offset) + " outside the file");
}

const uint8_t* PageFile::page(uint32_t offset) {
    Recent& recent = recent_[(offset / kPageSize) & (recent_.size() - 1)];
    if (recent.slot && recent.offset == offset) return recent.slot->bytes.data();
    if (auto it = cache_.find(offset); it != cache_.end()) {
        recent = {offset, &it->second};
        return it->second.bytes.data();
    }
    if (cachedOnly_) throw IndexPagesNotCached();
    checkOffset(offset);
    // A page right after the last run read brings the pages after it in the same read: the
    // leaves of a tree written in key order lie one after the other, so that a walk makes one
    // system call per run of them. Any other page comes alone: seeks land anywhere, and a run
    // for each of them would fill the cache with pages no one asked for; unless the whole file
    // fits in a share of the cache, when seeks spread over it end up asking for every page.
    const bool small = size_ <= kCacheLimit / 2 * kPageSize;
    const uint64_t ahead = offset == nextInRun_ || small ? kReadAhead : kPageSize;
    const size_t want = size_t(std::min<uint64_t>(ahead, size_ - offset) / kPageSize);
    if (cache_.size() + want > kCacheLimit) trim();
    ahead_.resize(want * kPageSize);
    size_t got = 0;
    while (got < ahead_.size()) {
        ssize_t n = ::pread(fd_, ahead_.data() + got, ahead_.size() - got, off_t(offset) + got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw CdxError(rt::gencode::kRead, kSubRead, "read error", errno);
        if (n == 0) break;
        got += size_t(n);
    }
    if (got < kPageSize) throw CdxError::corrupt("file shorter than its pages");
    nextInRun_ = offset + uint32_t(got / kPageSize * kPageSize);
    // Pages already cached stay as they are: they may hold changes not yet written.
    for (size_t i = got / kPageSize; i-- > 0;) {
        auto [it, added] = cache_.try_emplace(offset + uint32_t(i * kPageSize));
        if (added) std::memcpy(it->second.bytes.data(), ahead_.data() + i * kPageSize, kPageSize);
    }
    Slot& slot = cache_.find(offset)->second;
    recent = {offset, &slot};
    return slot.bytes.data();
}

void PageFile::write(uint32_t offset, const uint8_t* bytes) {
    ++version_;
    if (uint64_t(offset) + kPageSize > size_) size_ = uint64_t(offset) + kPageSize;
    if (cache_.size() >= kCacheLimit && !cache_.count(offset)) trim();
    Slot& slot = cache_[offset];
    if (slot.bytes.data() != bytes) std::memcpy(slot.bytes.data(), bytes, kPageSize);
    if (!slot.dirty) ++dirtyCount_;
    slot.dirty = true;
}

uint32_t PageFile::allocate() {
    if (!released_.empty()) {
        uint32_t offset = released_.back();
        released_.pop_back();
        return offset;
    }
    uint64_t end = (size_ + kPageSize - 1) / kPageSize * kPageSize;
    if (end + kPageSize > kMaxFileSize)
        throw CdxError(rt::gencode::kWrite, kSubWrite, "index file full");
    std::array<uint8_t, kPageSize> zero{};
    write(uint32_t(end), zero.data());
    return uint32_t(end);
}

void PageFile::release(uint32_t offset) {
    // Other programs do not share our notion of a free list, so a released page is only
    // reused within this session; until then it is an unreferenced page, which readers skip.
    released_.push_back(offset);
}

void PageFile::flush() {
    if (dirtyCount_ == 0) return;
    std::vector<uint32_t> offsets;
    for (auto& [offset, slot] : cache_)
        if (slot.dirty) offsets.push_back(offset);
    std::sort(offsets.begin(), offsets.end());
    // Contiguous runs go out in one call each.
    std::vector<uint8_t> run;
    for (size_t i = 0; i < offsets.size();) {
        size_t j = i;
        run.clear();
        while (j < offsets.size() && offsets[j] == offsets[i] + (j - i) * kPageSize) {
            Slot& s = cache_[offsets[j]];
            run.insert(run.end(), s.bytes.begin(), s.bytes.end());
            ++j;
        }
        size_t done = 0;
        while (done < run.size()) {
            ssize_t n = ::pwrite(fd_, run.data() + done, run.size() - done,
                                 off_t(offsets[i]) + off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw CdxError(rt::gencode::kWrite, kSubWrite, "write error", n < 0 ? errno : 0);
            done += size_t(n);
        }
        for (size_t k = i; k < j; ++k) cache_[offsets[k]].dirty = false;
        i = j;
    }
    dirtyCount_ = 0;
}

bool PageFile::readDirect(uint64_t offset, uint8_t* out, size_t n) const {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd_, out + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

uint64_t PageFile::sizeOnDisk() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : size_;
}

void PageFile::invalidate() {
    flush();
    ++version_;
    cache_.clear();
    forgetRecent();
    released_.clear();  // another program may have taken those pages
    size_ = sizeOnDisk();
}

void PageFile::forgetRecent() {
    std::fill(recent_.begin(), recent_.end(), Recent());
}

void PageFile::trim() {
    // Drops an eighth of the pages, in the map's arbitrary order: close to random eviction,
    // which keeps the few hot interior pages cached with high likelihood. Pages dropped here read
    // back as they were: a change by another program moves the change counters, and the owner's
    // refresh then drops everything through invalidate().
    if (dirtyCount_ > kCacheLimit / 2) flush();
    forgetRecent();
    size_t drop = kCacheLimit / 8;
    for (auto it = cache_.begin(); it != cache_.end() && drop > 0;) {
        if (it->second.dirty) {
            ++it;
            continue;
        }
        it = cache_.erase(it);
        --drop;
    }
    if (drop > 0) {
        flush();
        cache_.clear();
    }
}

}  // namespace dbf::cdx

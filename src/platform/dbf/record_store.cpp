#include "record_store.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dbf_failure.h"
#include "dbf_format.h"
#include "field_codec.h"

namespace dbf {

namespace {
constexpr size_t kWindowBytes = 512 * 1024;
constexpr size_t kBlockBytes = 512;
constexpr size_t kBlocks = 256;
constexpr size_t kRampBytes = 8 * 1024;  // the first window load after a jump
// Stretches of the mapping mapped in at once: small enough that a table read from a network
// drive brings no more than the kernel's own read-ahead would.
constexpr int kPopulateShift = 18;

void preadAll(int fd, char* buf, size_t n, uint64_t off, const std::string& file) {
    while (n > 0) {
        ssize_t r = ::pread(fd, buf, n, off_t(off));
        if (r < 0) {
            if (errno == EINTR) continue;
            throwReadError(file, errno);
        }
        if (r == 0) throwCorrupt(file, "record past the end of the file");
        buf += r;
        n -= size_t(r);
        off += uint64_t(r);
    }
}

void pwriteAll(int fd, const char* buf, size_t n, uint64_t off, const std::string& file) {
    while (n > 0) {
        ssize_t r = ::pwrite(fd, buf, n, off_t(off));
        if (r < 0) {
            if (errno == EINTR) continue;
            throwWriteError(file, errno);
        }
        if (r == 0) throwWriteError(file, ENOSPC);
        buf += r;
        n -= size_t(r);
        off += uint64_t(r);
    }
}
}  // namespace

RecordStore::RecordStore(int fd, std::string file, uint32_t headerLen, uint32_t recLen,
                         uint32_t recCount, bool shared)
    : fd_(fd),
      file_(std::move(file)),
      headerLen_(headerLen),
      recLen_(recLen),
      recCount_(recCount),
      diskCount_(recCount),
      capacity_(uint32_t(std::max<size_t>(1, kWindowBytes / recLen))),
      ramp_(capacity_),
      blockRecords_(uint32_t(std::max<size_t>(1, kBlockBytes / recLen))),
      blocks_(kBlocks),
      shared_(shared) {
    // Allocated once: the current record may point into it.
    window_.resize(size_t(capacity_) * recLen_);
}

void RecordStore::load(uint32_t first, uint32_t count) {
    writeBack();
    preadAll(fd_, window_.data(), size_t(count) * recLen_, offsetOf(first), file_);
    winFirst_ = first;
    winCount_ = count;
}

const char* RecordStore::readOutsideWindow(uint32_t recno) {
    if (recno == 0 || recno > recCount_) throwCorrupt(file_, "record number out of range");
    const bool step =
        recno == lastRead_ + 1 || recno + 1 == lastRead_ || (lastRead_ == 0 && recno == 1);
    // One step after a jump is read like the jump: seeks often land on neighbouring records
    // (an invoice's items), and a window loaded for each of them would copy far more than is
    // read. A walk starts at the second step, with a small window that grows as it goes on.
    const bool walking = step && !afterJump_;
    afterJump_ = !step;
    if (!step) ramp_ = firstLoadAfterJump();
    lastRead_ = recno;
    if (!walking && mapThrough(recno)) {
        populateAround(offsetOf(recno));
        return map_ + offsetOf(recno);
    }
    if (!walking) {
        Block* b = blockHolding(recno);
        const uint32_t index = (recno - 1) / blockRecords_;
        if (!b) {
            b = &blocks_[index % blocks_.size()];
            const uint32_t first = index * blockRecords_ + 1;
            const uint32_t count = std::min(blockRecords_, recCount_ - first + 1);
            // Changed records of the window reach the file first, so that the block is current.
            writeBack();
            b->index = UINT32_MAX;
            b->bytes.resize(size_t(blockRecords_) * recLen_);
            preadAll(fd_, b->bytes.data(), size_t(count) * recLen_, offsetOf(first), file_);
            b->index = index;
            b->count = count;
            blocksHeld_ = true;
        }
        return b->bytes.data() + size_t(recno - 1 - index * blockRecords_) * recLen_;
    }
    const uint32_t span = ramp_;
    ramp_ = uint32_t(std::min<uint64_t>(capacity_, uint64_t(ramp_) * 8));
    uint32_t first = recno;
    // Walking backwards: keep the records before this one in the window.
    if (recno + 1 == winFirst_ || (winCount_ > 0 && recno < winFirst_))
        first = recno >= span ? recno - span + 1 : 1;
    uint32_t count = std::min(span, recCount_ - first + 1);
    load(first, count);
    return window_.data() + size_t(recno - winFirst_) * recLen_;
}

uint32_t RecordStore::firstLoadAfterJump() const {
    return uint32_t(std::clamp<size_t>(kRampBytes / recLen_, 1, capacity_));
}

RecordStore::~RecordStore() {
    if (map_) ::munmap(const_cast<char*>(map_), mapLen_);
}

bool RecordStore::mapThrough(uint32_t recno) {
    const uint64_t end = offsetOf(recno) + recLen_;
    if (map_ && end <= mapLen_) return true;
    if (mapFailed_) return false;
    // Records changed only in the window are read from the window, never from the mapping;
    // records written to the file are in the page cache the mapping shows.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || uint64_t(st.st_size) < end) {
        mapFailed_ = true;
        return false;
    }
    if (map_) ::munmap(const_cast<char*>(map_), mapLen_);
    map_ = nullptr;
    void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        mapFailed_ = true;
        return false;
    }
    map_ = static_cast<const char*>(p);
    mapLen_ = uint64_t(st.st_size);
    populated_.assign(size_t((mapLen_ >> kPopulateShift) + 1), false);
    return true;
}

void RecordStore::populateAround(uint64_t offset) {
#ifdef MADV_POPULATE_READ
    const size_t stretch = size_t(offset >> kPopulateShift);
    if (stretch >= populated_.size() || populated_[stretch]) return;
    populated_[stretch] = true;
    const uint64_t start = uint64_t(stretch) << kPopulateShift;
    const uint64_t length = std::min<uint64_t>(mapLen_ - start, uint64_t(1) << kPopulateShift);
    // A kernel without it leaves the pages to be faulted in one by one, as before.
    ::madvise(const_cast<char*>(map_) + start, size_t(length), MADV_POPULATE_READ);
#else
    (void)offset;
#endif
}

RecordStore::Block* RecordStore::blockHolding(uint32_t recno) {
    const uint32_t index = (recno - 1) / blockRecords_;
    Block& b = blocks_[index % blocks_.size()];
    if (b.index != index || recno - 1 - index * blockRecords_ >= b.count) return nullptr;
    return &b;
}

void RecordStore::dropBlocks() {
    // Shared tables forget their copies at every jump; as a rule, the mapping left none.
    if (!blocksHeld_) return;
    for (Block& b : blocks_) b.index = UINT32_MAX;
    blocksHeld_ = false;
}

void RecordStore::write(uint32_t recno, const char* bytes) {
    if (Block* b = blockHolding(recno)) {
        char* slot = b->bytes.data() + size_t((recno - 1) % blockRecords_) * recLen_;
        if (slot != bytes) std::memcpy(slot, bytes, recLen_);
    }
    if (recno < winFirst_ || recno >= winFirst_ + winCount_) {
        // A record outside the window goes straight to the file.
        writeBack();
        pwriteAll(fd_, bytes, recLen_, offsetOf(recno), file_);
        return;
    }
    char* slot = window_.data() + size_t(recno - winFirst_) * recLen_;
    if (slot != bytes) std::memcpy(slot, bytes, recLen_);
    if (dirtyLo_ == 0) {
        dirtyLo_ = recno;
        dirtyHi_ = recno + 1;
    } else {
        dirtyLo_ = std::min(dirtyLo_, recno);
        dirtyHi_ = std::max(dirtyHi_, recno + 1);
    }
}

uint32_t RecordStore::append(const char* bytes) {
    uint32_t recno = recCount_ + 1;
    const bool windowAtEnd = winCount_ > 0 && winFirst_ + winCount_ == recno;
    if (!windowAtEnd || winCount_ == capacity_) {
        writeBack();
        winFirst_ = recno;
        winCount_ = 0;
    }
    ++winCount_;
    ++recCount_;
    eofMarkDue_ = true;
    write(recno, bytes);
    return recno;
}

void RecordStore::writeBack() {
    if (dirtyLo_ == 0) return;
    pwriteAll(fd_, window_.data() + size_t(dirtyLo_ - winFirst_) * recLen_,
              size_t(dirtyHi_ - dirtyLo_) * recLen_, offsetOf(dirtyLo_), file_);
    dirtyLo_ = dirtyHi_ = 0;
}

void RecordStore::flush() {
    writeBack();
    // In shared use the end-of-file byte may by now lie on a record another station appended,
    // and the count and the date are another station's too: flushAppend() and writeDate().
    if (shared_) return;
    if (eofMarkDue_) {
        char eof = char(format::kEofMark);
        pwriteAll(fd_, &eof, 1, offsetOf(recCount_ + 1), file_);
        eofMarkDue_ = false;
    }
    if (recCount_ != diskCount_ || dateDue_) writeCount();
}

void RecordStore::flushAppend() {
    writeBack();
    if (eofMarkDue_) {
        char eof = char(format::kEofMark);
        pwriteAll(fd_, &eof, 1, offsetOf(recCount_ + 1), file_);
        eofMarkDue_ = false;
    }
    // After the record: a station that reads the count finds the record behind it.
    writeCount();
}

void RecordStore::writeDate() {
    if (!dateDue_) return;
    pwriteAll(fd_, reinterpret_cast<const char*>(date_), 3, format::kUpdateYearOffset, file_);
    dateDue_ = false;
}

void RecordStore::writeCount() {
    char b[4];
    codec::writeLe32(b, recCount_);
    if (dateDue_) {
        char all[7] = {char(date_[0]), char(date_[1]), char(date_[2]), b[0], b[1], b[2], b[3]};
        pwriteAll(fd_, all, 7, format::kUpdateYearOffset, file_);
        dateDue_ = false;
    } else {
        pwriteAll(fd_, b, 4, format::kRecCountOffset, file_);
    }
    diskCount_ = recCount_;
}

void RecordStore::setLastUpdate(uint8_t yy, uint8_t mm, uint8_t dd) {
    date_[0] = yy;
    date_[1] = mm;
    date_[2] = dd;
    dateDue_ = true;
}

void RecordStore::invalidate() {
    writeBack();
    dropBlocks();
    winCount_ = 0;
    winFirst_ = 1;
    // The next read is a jump (through the mapping), even onto the record after the last one
    // read: seeks in key order often land on consecutive records.
    lastRead_ = 0;
    ramp_ = firstLoadAfterJump();
}

void RecordStore::refreshCount(bool forAppend) {
    char b[4];
    ssize_t r = ::pread(fd_, b, 4, format::kRecCountOffset);
    if (r != 4) {
        if (forAppend) throwReadError(file_, r < 0 ? errno : 0);
        return;
    }
    uint32_t count = codec::readLe32(b);
    // The size after the count: a station appends the record before it counts it.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && uint64_t(st.st_size) >= headerLen_) {
        uint64_t present = (uint64_t(st.st_size) - headerLen_) / recLen_;
        if (forAppend && count > present + 1)
            throwCorrupt(file_, "record count " + std::to_string(count) +
                                    " past the end of the file (" + std::to_string(present) +
                                    " records present)");
        if (!forAppend && count > present) count = uint32_t(present);
    }
    if (count != recCount_) {
        invalidate();
        recCount_ = diskCount_ = count;
    }
}

}  // namespace dbf

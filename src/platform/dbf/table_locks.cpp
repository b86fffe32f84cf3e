/*
 * Takes and gives back the table's byte-range locks and its index files' locks. Table-file locks
 * go straight to the OS at offsets from the LockScheme: record locks are listed so that
 * releaseRecords can unlock each, and the file lock is a flag. Index locks are counted per file in
 * indexes_, so nested holds lock a file only once, while held_ keeps each hold's entries in order
 * so that an IndexHold gives back exactly its own. Header, memo and index locks are waited for
 * through waitFor; record and file locks get one attempt.
 */
#include "table_locks.h"

#include <algorithm>

#include "../os/lock_offsets.h"
#include "../os/share_lock.h"
#include "dbf_failure.h"
#include "index_file.h"

namespace dbf {

// --- table file -------------------------------------------------------------------------------

TableLocks::Hold& TableLocks::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // Whatever this hold had is given back before it takes over the other's lock; marking the
        // other with -1 keeps its destructor from unlocking the range a second time.
        release();
        fd_ = other.fd_;
        range_ = other.range_;
        other.fd_ = -1;
    }
    return *this;
}

void TableLocks::Hold::release() {
    if (fd_ < 0) return;
    os::unlockRange(fd_, range_.start, range_.length);
    fd_ = -1;
}

TableLocks::Hold TableLocks::header() {
    const LockRange r = scheme_.header();
    // An empty hold (fd_ -1) tests false: the caller learns the header lock was not had within
    // kWait.
    if (!waitFor([&] { return os::tryLockRange(fd_, r.start, r.length, true); })) return Hold();
    return Hold(fd_, r);
}

TableLocks::Hold TableLocks::memoBlocks(int memoFd, const std::string& hostPath,
                                        const char* operation) {
    const LockRange r{os::locks::kMemoByte, 1};
    if (!waitFor([&] { return os::tryLockRange(memoFd, r.start, r.length, true); }))
        throw DbfFailure(lockError(
            std::string(operation) + ": the memo file is locked by another station", hostPath));
    return Hold(memoFd, r);
}

bool TableLocks::holdsRecord(uint32_t recno) const {
    return fileLocked_ || std::find(records_.begin(), records_.end(), recno) != records_.end();
}

bool TableLocks::lockRecord(uint32_t recno) {
    if (holdsRecord(recno)) return true;
    releaseRecords();
    const LockRange r = scheme_.record(recno);
    // A failed attempt still leaves the earlier record locks given back, as releaseRecords ran
    // first.
    if (!os::tryLockRange(fd_, r.start, r.length, true)) return false;
    records_.push_back(recno);
    return true;
}

bool TableLocks::lockFile() {
    if (fileLocked_) return true;
    // Record locks are given back even if the file lock then fails.
    releaseRecords();
    const LockRange r = scheme_.file();
    if (!os::tryLockRange(fd_, r.start, r.length, true)) return false;
    fileLocked_ = true;
    return true;
}

void TableLocks::releaseRecords() {
    for (uint32_t recno : records_) {
        const LockRange r = scheme_.record(recno);
        os::unlockRange(fd_, r.start, r.length);
    }
    records_.clear();
}

void TableLocks::releaseAll() {
    releaseRecords();
    if (fileLocked_) {
        const LockRange r = scheme_.file();
        os::unlockRange(fd_, r.start, r.length);
        fileLocked_ = false;
    }
}

// --- index files ------------------------------------------------------------------------------

TableLocks::IndexHold& TableLocks::IndexHold::operator=(IndexHold&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = other.owner_;
        first_ = other.first_;
        end_ = other.end_;
        other.owner_ = nullptr;
    }
    return *this;
}

void TableLocks::IndexHold::release() {
    if (!owner_) return;
    std::vector<HeldIndex>& held = owner_->held_;
    // Walks its own range backwards, the reverse of taking; entries already cleared are passed
    // over.
    for (size_t i = end_; i-- > first_;) {
        if (!held[i].file) continue;
        owner_->releaseIndex(held[i].file, held[i].exclusive);
        held[i].file = nullptr;
    }
    // Given back in the reverse order of taking, these are the last entries. Otherwise a later
    // hold still lives: its entries keep their places, and these go once it is given back.
    while (!held.empty() && !held.back().file) held.pop_back();
    owner_ = nullptr;
}

TableLocks::IndexHold TableLocks::indexes(std::span<IndexFile* const> files, bool exclusive,
                                          const char* operation) {
    IndexHold hold;
    hold.owner_ = this;
    // The range starts at the current end of held_ and grows with each push, so a throw mid-loop
    // releases only the files pushed so far.
    hold.first_ = hold.end_ = held_.size();
    for (IndexFile* f : files) {
        // A lock error unwinds through the hold, which gives back the files locked so far.
        const bool took = acquire(f, exclusive, operation);
        // took is true only for the call that first locked the file, so forEachTaken names each
        // file to refresh once.
        held_.push_back({f, exclusive, took});
        ++hold.end_;
    }
    return hold;
}

bool TableLocks::acquire(IndexFile* file, bool exclusive, const char* operation) {
    auto it = std::find_if(indexes_.begin(), indexes_.end(),
                           [&](const IndexState& s) { return s.file == file; });
    const bool held = it != indexes_.end();
    // An exclusive request locks again only when the file is unheld or held only shared. Held
    // shared once, an exclusive request raises it: shared 1, exclusive 1.
    const bool raise = exclusive && (!held || it->exclusive == 0);
    if (!held || raise) {
        if (!waitFor([&] { return file->tryLock(exclusive); }))
            throw DbfFailure(indexLockError(operation, file->hostPath()));
    }
    if (!held) it = indexes_.insert(indexes_.end(), IndexState{file});
    ++(exclusive ? it->exclusive : it->shared);
    return !held;
}

void TableLocks::releaseIndex(IndexFile* file, bool exclusive) {
    auto it = std::find_if(indexes_.begin(), indexes_.end(),
                           [&](const IndexState& s) { return s.file == file; });
    if (it == indexes_.end()) return;
    --(exclusive ? it->exclusive : it->shared);
    // The lock stays as it is while any exclusive hold remains. From shared 1, exclusive 1, giving
    // back the exclusive leaves shared 1 and lowers the lock; with both counts zero the file is
    // unlocked and its state dropped.
    if (it->exclusive > 0) return;
    if (it->shared > 0) {
        if (exclusive) file->tryLock(false);  // back to the shared hold it was raised from
        return;
    }
    file->unlock();
    indexes_.erase(it);
}

}  // namespace dbf

#pragma once
// The locks one open table takes in shared use: on the table file the header (append) lock, the
// record locks and the file lock, where its LockScheme puts them; on its index files the lock
// that writers of the pages hold exclusively and readers shared; on its memo file the lock under
// which blocks are handed out. Locks held for one operation come as scoped holds, given back on
// every way out of it (a return, a thrown error); record and file locks stay until released.
// Waits go through the run's sleeper. The offsets: os/lock_offsets.h.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "../runtime/clock.h"
#include "../runtime/error.h"
#include "lock_scheme.h"

namespace dbf {

class IndexFile;

class TableLocks {
  public:
    // How long the header and index locks are waited for before giving up, and the pause
    // between two attempts.
    static constexpr std::chrono::milliseconds kWait{5000};
    static constexpr std::chrono::milliseconds kPause{1};

    // `fd` stays owned by the caller.
    TableLocks(int fd, LockScheme scheme) : fd_(fd), scheme_(scheme) {}
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // A byte-range lock of the table file, held until the hold goes out of scope.
    class Hold {
      public:
        Hold() = default;
        Hold(Hold&& other) noexcept { *this = std::move(other); }
        Hold& operator=(Hold&& other) noexcept;
        ~Hold() { release(); }
        explicit operator bool() const { return fd_ >= 0; }
        void release();

      private:
        friend class TableLocks;
        Hold(int fd, LockRange range) : fd_(fd), range_(range) {}
        int fd_ = -1;
        LockRange range_;
    };

    // The header (append) lock, waited for; an empty hold when another station keeps it longer.
    Hold header();
    // The lock of the memo file open on `memoFd` under which its next free block is read,
    // blocks are written there and the new next free block is written back: one byte at
    // offset 0, exclusive, as the other xBase programs take it. Waited for; one not had in time
    // is a lock error (DbfFailure, Retry and Default allowed) naming the file.
    Hold memoBlocks(int memoFd, const std::string& hostPath, const char* operation);

    // One attempt each. A record lock gives back the other record locks first: one record at a
    // time, as the xBase programs lock. Under the file lock every record counts as locked.
    bool lockRecord(uint32_t recno);
    bool holdsRecord(uint32_t recno) const;
    bool lockFile();
    bool fileLocked() const { return fileLocked_; }
    void releaseRecords();
    void releaseAll();

    // Index files held for one operation: shared while their pages are read, exclusive while
    // they are changed. Holds nest (an operation inside another takes nothing twice; an
    // exclusive hold inside a shared one raises the lock and lowers it again after). They are
    // given back as their scopes end, in the reverse order of taking; a hold given back out of
    // that order (one moved out of its scope) still gives back exactly its own files.
    class IndexHold {
      public:
        IndexHold() = default;
        IndexHold(IndexHold&& other) noexcept { *this = std::move(other); }
        IndexHold& operator=(IndexHold&& other) noexcept;
        ~IndexHold() { release(); }
        // Calls `f` with each file whose lock this hold took first: what other stations changed
        // before is to be read afresh in them.
        template <class F>
        void forEachTaken(F&& f) const {
            for (size_t i = first_; owner_ && i < end_; ++i)
                if (owner_->held_[i].took) f(owner_->held_[i].file);
        }
        void release();

      private:
        friend class TableLocks;
        TableLocks* owner_ = nullptr;
        size_t first_ = 0, end_ = 0;  // its entries in the owner's list of holds
    };
    // Waits for each file's lock in turn; one not had in time is a lock error (DbfFailure,
    // Retry and Default allowed) naming that file, with nothing left held.
    IndexHold indexes(std::span<IndexFile* const> files, bool exclusive, const char* operation);

    // The error for an index file whose lock another station keeps past the wait (Retry and
    // Default allowed), naming the file and what waited for it. Inline, as waitFor(): the index
    // reader uses both and builds without the rest of the engine.
    static rt::Error indexLockError(const std::string& operation, const std::string& hostPath) {
        return lockError(operation + ": the index is locked by another station", hostPath);
    }
    static rt::Error lockError(const std::string& operation, const std::string& hostPath) {
        rt::Error e;
        e.subsystem = "DBFCDX";
        e.genCode = rt::gencode::kLock;
        e.subCode = 1038;
        e.description = "Lock error";
        e.operation = operation;
        e.fileName = hostPath;
        e.canRetry = e.canDefault = true;
        return e;
    }

    // One attempt after another, paused through the sleeper, until `attempt` succeeds (true) or
    // the wait is over (false). Pauses of a millisecond: a station holds these locks for the few
    // writes of one change, so that longer pauses would only slow every station down when they
    // meet.
    template <class Attempt>
    static bool waitFor(const Attempt& attempt) {
        for (auto waited = std::chrono::milliseconds(0);; waited += kPause) {
            if (attempt()) return true;
            if (waited >= kWait) return false;
            rt::sleeper().sleep(kPause);
        }
    }

  private:
    struct IndexState {
        IndexFile* file;
        int shared = 0, exclusive = 0;  // holds of each kind
    };
    struct HeldIndex {
        IndexFile* file;  // nullptr once its hold has given it back
        bool exclusive;
        bool took;  // this hold took the lock (it was not held before)
    };
    // true when this call took the file's lock (it was not held before).
    bool acquire(IndexFile* file, bool exclusive, const char* operation);
    void releaseIndex(IndexFile* file, bool exclusive);

    int fd_;
    LockScheme scheme_;
    std::vector<uint32_t> records_;
    bool fileLocked_ = false;
    std::vector<IndexState> indexes_;
    // Every hold's files, in the order taken. A hold's entries stay in place until every later
    // entry is given back, so that the positions the later holds keep stay right.
    std::vector<HeldIndex> held_;
};

}  // namespace dbf

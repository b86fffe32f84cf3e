#pragma once
// The records of an open table file, read and written through one window of consecutive
// records (a few hundred kilobytes), so that walks and appends make one system call per window,
// not per record, and working memory stays the same whatever the table's size. Changed records
// stay in the window until it moves or flush() writes them with the record count. Records met
// out of sequence (index order, seeks) are read through a read-only shared mapping of the file
// (the page cache, no copy, no system call), or, where the file cannot be mapped, a small
// block at a time into a few cached blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace dbf {

class RecordStore {
  public:
    // `fd` stays owned by the caller. `file` names the file in errors. A `shared` table's header
    // (record count, date, end-of-file byte) is written only by flushAppend() and writeDate(),
    // which the caller calls under the header lock: other stations change it meanwhile.
    RecordStore(int fd, std::string file, uint32_t headerLen, uint32_t recLen, uint32_t recCount,
                bool shared = false);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    uint32_t recCount() const { return recCount_; }
    uint32_t recLen() const { return recLen_; }

    // The bytes of record `recno` (1..recCount); valid until the next call on the store.
    const char* read(uint32_t recno) {
        if (recno - winFirst_ < winCount_) {
            lastRead_ = recno;
            return window_.data() + size_t(recno - winFirst_) * recLen_;
        }
        return readOutsideWindow(recno);
    }
    // Replaces record `recno` (recLen bytes).
    void write(uint32_t recno, const char* bytes);
    // Asks the processor for a record that will be read soon (jumps through the mapping).
    void prefetch(uint32_t recno) const {
        const uint64_t at = offsetOf(recno);
        if (map_ && at + recLen_ <= mapLen_) __builtin_prefetch(map_ + at);
    }
    // Adds a record at the end (recLen bytes) and returns its number.
    uint32_t append(const char* bytes);

    // Writes changed records; not shared, also the end-of-file byte and, when they changed, the
    // record count and the date.
    void flush();
    // Under the header lock, after an append: the changed records, the end-of-file byte after
    // the last record and the record count (with the date when one is due).
    void flushAppend();
    // Under the header lock: the date of the last update, when one is due.
    void writeDate();
    // Forgets the window (after flush) so that the next read sees the file as it is now.
    void invalidate();
    // Shared use: takes the record count another program may have changed from the header,
    // no further than the records the file holds. Under the header lock (`forAppend`) the count
    // is taken as the header says, never lower, as the next append goes after it: one record
    // past the end of the file is an append in progress on another station, more is a damaged
    // file (DbfFailure).
    void refreshCount(bool forAppend = false);
    // Writes the record count into the header now.
    void writeCount();
    void setLastUpdate(uint8_t yy, uint8_t mm, uint8_t dd);

  private:
    const char* readOutsideWindow(uint32_t recno);
    struct Block {
        uint32_t index = UINT32_MAX;  // block number held, UINT32_MAX when none
        uint32_t count = 0;           // records held
        std::vector<char> bytes;
    };
    Block* blockHolding(uint32_t recno);  // the cached block of the record, if it is cached
    void dropBlocks();
    bool mapThrough(uint32_t recno);  // the mapping covers the record (mapped anew if needed)
    // Maps in one call the pages of the stretch of the mapping around `offset`, the first time
    // a jump lands there: a fault for each page would cost more, as jumps spread over a table.
    void populateAround(uint64_t offset);
    void load(uint32_t first, uint32_t count);
    uint32_t firstLoadAfterJump() const;  // records the first window load after a jump reads
    void writeBack();
    uint64_t offsetOf(uint32_t recno) const { return headerLen_ + uint64_t(recno - 1) * recLen_; }

    int fd_;
    std::string file_;
    uint32_t headerLen_, recLen_, recCount_;
    uint32_t diskCount_;  // record count as the header on disk holds it
    uint32_t capacity_;   // records the window holds
    // Records the next window load reads: small after invalidate(), so that a jump followed by
    // a few steps reads little, growing with each load of a walk up to the capacity.
    uint32_t ramp_;
    std::vector<char> window_;
    uint32_t winFirst_ = 1, winCount_ = 0;
    uint32_t dirtyLo_ = 0, dirtyHi_ = 0;  // changed records [lo, hi) in the window, 0 when none
    uint32_t lastRead_ = 0;               // tells a walk from jumps
    bool afterJump_ = false;              // the last read outside the window was a jump
    uint32_t blockRecords_;               // records in a block
    std::vector<Block> blocks_;           // direct-mapped by block number
    bool blocksHeld_ = false;             // some block holds records (they are read, not mapped)
    const char* map_ = nullptr;           // read-only mapping of the file's first mapLen_ bytes
    uint64_t mapLen_ = 0;
    std::vector<bool> populated_;  // stretches of the mapping already mapped in
    bool mapFailed_ = false;
    bool shared_;
    bool eofMarkDue_ = false;
    bool dateDue_ = false;
    uint8_t date_[3] = {0, 0, 0};
};

}  // namespace dbf

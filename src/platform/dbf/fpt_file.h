#pragma once
// A FoxPro memo file (FPT): a 512-byte big-endian header (next free block, block size) and
// memos stored as blocks of (type, length, bytes). Block numbers come from the table's memo
// fields; every block and length is checked against the file before it is read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dbf {

class FptFile {
  public:
    ~FptFile();
    FptFile(const FptFile&) = delete;
    FptFile& operator=(const FptFile&) = delete;

    // Opens an existing memo file; throws DbfFailure naming the file when it cannot be opened
    // or its header is not a memo header.
    static std::unique_ptr<FptFile> open(const std::string& hostPath, bool writable);
    // Makes a new, empty memo file (an old one is replaced).
    static std::unique_ptr<FptFile> create(const std::string& hostPath, uint32_t blockSize);

    uint32_t blockSize() const { return blockSize_; }
    const std::string& hostPath() const { return path_; }

    // The bytes of the memo at `block` (0: none, ""). Throws DbfFailure for a block or length
    // outside the file.
    std::string read(uint32_t block);
    // Stores `bytes` as a text memo, over the old one at `oldBlock` when it fits there, else
    // at the end; returns the block number (0 for empty bytes).
    uint32_t write(const std::string& bytes, uint32_t oldBlock, uint32_t type = 1);
    // For a walk that reads many memos (a copy): maps the file as it is now, so that view()
    // reads the memos met next without a system call or a copy each. Until endBulkRead().
    void beginBulkRead();
    void endBulkRead();
    // The memo's bytes as read(), without a copy where the bulk mapping holds them (else they are
    // read into `scratch`). Valid until the next call on the file.
    std::string_view view(uint32_t block, std::string& scratch);
    // Shared use, under the lock of TableLocks::memoBlocks() (held by the caller): write() with
    // the next free block read afresh from the file and the new one written back before the
    // lock is given back. On a failure the next free block is left as the file holds it.
    uint32_t writeShared(const std::string& bytes, uint32_t oldBlock, uint32_t type);
    void flush();
    int fd() const { return fd_; }

  private:
    FptFile(int fd, std::string path, uint32_t blockSize, uint32_t nextFree);
    uint32_t blocksFor(uint64_t bytes) const;
    // The next free block a header names, or, when it lies inside the header or past the end of
    // the file (a memo written there would overwrite something), the first block after both.
    uint32_t usableNextFree(uint32_t named) const;
    uint64_t fileSize() const;

    int fd_;
    std::string path_;
    uint32_t blockSize_;
    uint32_t nextFree_;
    bool headerDirty_ = false;
    const char* map_ = nullptr;  // the bulk mapping of the file's first mapLen_ bytes
    uint64_t mapLen_ = 0;
};

}  // namespace dbf

#pragma once
// The pages of one index file behind a write-back cache: every read and write of the tree goes
// through here, so a seek or a walk costs no system call once its pages are cached; a page not
// cached comes with the pages after it in one read. Offsets are checked against the file before
// any read; a bad one throws CdxError (corruption).
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cdx_format.h"

namespace dbf::cdx {

class PageFile {
  public:
    // Takes ownership of `fd`.
    PageFile(int fd, uint64_t size, bool writable);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    uint64_t size() const { return size_; }
    int fd() const { return fd_; }  // for the file's byte-range locks
    bool writable() const { return writable_; }
    uint64_t pageCount() const { return size_ / kPageSize; }

    // The 512 bytes at `offset` (page aligned, inside the file). Valid until the next call
    // that reads or writes a page.
    const uint8_t* page(uint32_t offset);
    // Copies a page into the cache, to be written by flush().
    void write(uint32_t offset, const uint8_t* bytes);
    // A page for a new node: one released earlier in this session, or one past the end.
    uint32_t allocate();
    void release(uint32_t offset);
    void flush();
    bool dirty() const { return dirtyCount_ > 0; }
    // Bytes read straight from the file, bypassing the cache (false when short).
    bool readDirect(uint64_t offset, uint8_t* out, size_t n) const;
    uint64_t sizeOnDisk() const;
    // Writes pending pages, then drops every cached page and takes the file's current size.
    void invalidate();
    // Changes whenever a page's bytes may differ from what was read before: a write or
    // invalidate(). Decoded copies of pages kept elsewhere are good while it stays the same.
    uint64_t version() const { return version_; }
    // While on, a page not cached throws IndexPagesNotCached instead of being read.
    void setCachedOnly(bool on) { cachedOnly_ = on; }

  private:
    struct Slot {
        std::array<uint8_t, kPageSize> bytes;
        bool dirty = false;
    };
    void checkOffset(uint32_t offset) const;
    void trim();
    void forgetRecent();  // before cached pages are dropped

    int fd_;
    uint64_t size_;
    bool writable_;
    std::unordered_map<uint32_t, Slot> cache_;
    // The page found last at each place of a table indexed by page number (a power of two in
    // size, up to one place per page of the file): a seek finds most of its pages there without
    // a lookup in cache_, whose elements stay where they are until they are dropped.
    struct Recent {
        uint32_t offset = 0;
        Slot* slot = nullptr;  // none at this place yet
    };
    std::vector<Recent> recent_;
    std::vector<uint32_t> released_;
    std::vector<uint8_t> ahead_;  // a run of pages as read from the file
    uint64_t nextInRun_ = 0;      // the page after the last run read: a walk goes on there
    size_t dirtyCount_ = 0;
    uint64_t version_ = 0;
    bool cachedOnly_ = false;
};

}  // namespace dbf::cdx

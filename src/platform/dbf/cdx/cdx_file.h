#pragma once
// An open compound index file: its tags in creation order (the order of their headers in the
// file), read through the tag directory. Open failures and damaged pages are reported through
// the run-time error handler, naming the file.
#include <memory>
#include <string>
#include <vector>

#include "cdx_error.h"
#include "cdx_tag.h"
#include "page_file.h"
#include "platform/dbf/index_file.h"
#include "platform/runtime/error_handler.h"

namespace dbf::cdx {

class CdxFile : public IndexFile {
  public:
    // nullptr once the error handler has been told (and answered Default).
    static std::unique_ptr<CdxFile> open(const std::string& hostPath, bool writable,
                                         rt::ErrorHandler& errors, bool shared = false);
    ~CdxFile() override;

    const std::string& hostPath() const override { return path_; }
    int orderCount() const override { return int(tags_.size()); }
    IndexOrder& order(int i) override { return *tags_.at(size_t(i)); }
    void flush() override;
    void refresh() override;
    bool tryLock(bool exclusive) override;
    void unlock() override;
    bool unchanged() override;
    void announceChange() override;
    void setCachedOnly(bool on) override {
        if (file_) file_->setCachedOnly(on);
    }

    // Reports a failure of this file through the handler (Default: the caller goes on).
    void report(const CdxError& e, const std::string& operation);

  private:
    CdxFile(std::string path, rt::ErrorHandler& errors) : path_(std::move(path)), errors_(errors) {}
    void load(int fd, bool writable);
    void bumpVersion(uint32_t header);
    // Where the file's and the tags' headers lie and how they are read: close ones together.
    void planHeaderReads();
    // The first bytes of every header (root, free list, change counter) into `out`; false when
    // the file is too short for them.
    bool readHeads(std::vector<uint8_t>& out);
    // Takes the headers and the file size as they are now as the state last seen.
    void takeStamp();

    struct HeaderRead {
        uint64_t at;   // file offset of the first header read
        size_t bytes;  // one read covers the headers [first, first + count)
        size_t first, count;
    };

    std::string path_;
    rt::ErrorHandler& errors_;
    std::unique_ptr<PageFile> file_;
    std::vector<std::unique_ptr<CdxTag>> tags_;
    // A shared table checks the headers at every seek: the plan and the buffers are made once.
    std::vector<uint64_t> heads_;  // offsets of the file header and of each tag header
    std::vector<HeaderRead> reads_;
    std::vector<uint8_t> readBuf_;
    std::vector<uint8_t> seen_, now_;  // the first bytes of every header: last seen, just read
    uint64_t seenSize_ = 0;
    unsigned checksSinceSize_ = 0;
};

}  // namespace dbf::cdx

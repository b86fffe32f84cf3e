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
                                         rt::ErrorHandler& errors);
    ~CdxFile() override;

    const std::string& hostPath() const override { return path_; }
    int orderCount() const override { return int(tags_.size()); }
    IndexOrder& order(int i) override { return *tags_.at(size_t(i)); }
    void flush() override;
    void refresh() override;

    // Reports a failure of this file through the handler (Default: the caller goes on).
    void report(const CdxError& e, const std::string& operation);

  private:
    CdxFile(std::string path, rt::ErrorHandler& errors) : path_(std::move(path)), errors_(errors) {}
    void load(int fd, bool writable);
    void bumpVersion(uint32_t header);
    // File size and the first bytes of every header, as last seen.
    std::string stamp() const;

    std::string path_;
    rt::ErrorHandler& errors_;
    std::unique_ptr<PageFile> file_;
    std::vector<std::unique_ptr<CdxTag>> tags_;
    std::string stamp_;
};

}  // namespace dbf::cdx

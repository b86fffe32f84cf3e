// The two copies of the current table: to a new table (memo file re-packed, no index) and to a
// fixed-width text file. Both walk the visible records in the current order.
#include <sys/stat.h>

#include <cstring>

#include "../runtime/error_handler.h"
#include "dbf_failure.h"
#include "dbf_format.h"
#include "field_codec.h"
#include "fixed_width_line.h"
#include "output_file.h"
#include "system_paths.h"
#include "table_impl.h"

namespace dbf {

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The memo file of a copy: blocks appended in one buffered stream, the header's next free
// block written at the end.
class MemoCopy {
  public:
    MemoCopy(const std::string& hostPath, uint32_t blockSize) : out_(hostPath), bs_(blockSize) {
        if (bs_ == 0) bs_ = format::kFptDefaultBlockSize;
        next_ = blocksFor(format::kFptHeaderSize);
        char* h = out_.reserve(size_t(next_) * bs_);
        std::memset(h, 0, size_t(next_) * bs_);
        h[format::kFptBlockSizeOffset] = char(uint8_t(bs_ >> 8));
        h[format::kFptBlockSizeOffset + 1] = char(uint8_t(bs_));
    }
    uint32_t write(std::string_view bytes, uint32_t type) {
        if (bytes.empty()) return 0;
        const uint64_t need = format::kFptBlockHeadSize + uint64_t(bytes.size());
        const uint32_t blocks = blocksFor(need);
        if (uint64_t(next_) + blocks > 0xFFFFFFFFull) throwWriteError(out_.hostPath(), EFBIG);
        char* b = out_.reserve(size_t(blocks) * bs_);
        codec::writeBe32(b, type);
        codec::writeBe32(b + 4, uint32_t(bytes.size()));
        std::memcpy(b + format::kFptBlockHeadSize, bytes.data(), bytes.size());
        std::memset(b + need, 0, size_t(blocks) * bs_ - size_t(need));
        const uint32_t block = next_;
        next_ += blocks;
        return block;
    }
    void close() {
        char h[4];
        codec::writeBe32(h, next_);
        out_.writeAt(format::kFptNextFreeOffset, std::string_view(h, 4));
        out_.close();
    }

  private:
    uint32_t blocksFor(uint64_t n) const { return uint32_t((n + bs_ - 1) / bs_); }
    OutputFile out_;
    uint32_t bs_;
    uint32_t next_ = 0;
};

}  // namespace

void TableImpl::copyTo(const std::string& target) {
    commit();
    if (target == hostPath_ || sameFile(target, hostPath_)) {
        rt::Error e = dbfError(rt::gencode::kCreate, 1004, "Create error",
                               "COPY TO: the table onto itself", target);
        e.canDefault = true;
        throw DbfFailure(e);
    }
    OutputFile out(target);
    std::string head = header_.raw;
    head[format::kTableFlagsOffset] =
        char(uint8_t(head[format::kTableFlagsOffset]) & ~format::kTableFlagCdx);
    out.write(head);

    std::unique_ptr<MemoCopy> memoOut;
    std::vector<int> memoFields;
    for (size_t i = 0; i < header_.fields.size(); ++i) {
        char t = header_.fields[i].type;
        if (codec::isMemoType(t)) memoFields.push_back(int(i));
    }
    if (!memoFields.empty() && fpt_)
        memoOut = std::make_unique<MemoCopy>(companionName(target, ".FPT"), fpt_->blockSize());
    // The source's memos are read through a mapping of its memo file, whatever their order.
    struct BulkRead {
        FptFile* f;
        ~BulkRead() {
            if (f) f->endBulkRead();
        }
    } bulk{memoOut ? fpt_.get() : nullptr};
    if (bulk.f) bulk.f->beginBulkRead();
    std::string scratch;
    removeStaleIndex(target);

    const uint32_t recLen = header_.recLen;
    uint32_t count = 0;
    for (goTop(); !eof_; skip(1)) {
        char* rec = out.reserve(recLen);
        std::memcpy(rec, rec_, recLen);
        for (int i : memoFields) {
            const FieldDef& f = header_.fields[size_t(i)];
            char* field = rec + header_.offsets[size_t(i)];
            std::string_view old(field, size_t(f.length));
            uint32_t block = codec::allBlank(old) ? 0 : codec::readMemoBlock(old);
            uint32_t nb = 0;
            if (block != 0 && memoOut) {
                nb = memoOut->write(fpt_->view(block, scratch),
                                    f.type == 'M' ? format::kFptTypeText : format::kFptTypePicture);
            }
            if (nb == 0 && f.length != 4)
                std::memset(field, ' ', size_t(f.length));
            else
                codec::writeMemoBlock(nb, field, f.length);
        }
        ++count;
    }
    char eofMark = char(format::kEofMark);
    out.write(std::string_view(&eofMark, 1));
    rt::Date today = rt::Date::today();
    patchHeader(head, count, today);
    out.writeAt(0, std::string_view(head.data(), format::kHeaderSize));
    out.close();
    if (memoOut) memoOut->close();
}

void TableImpl::copyToText(const std::string& target,
                           const std::function<bool(const Table&)>& condition) {
    commit();
    OutputFile out(target);
    FixedWidthLine line(header_);
    const size_t len = line.length();
    bool any = false;
    for (goTop(); !eof_; skip(1)) {
        if (condition && !condition(*owner_)) continue;
        line.render(rec_, out.reserve(len));
        any = true;
    }
    if (any) {
        char eofMark = char(format::kEofMark);
        out.write(std::string_view(&eofMark, 1));
    }
    out.close();
}

}  // namespace dbf

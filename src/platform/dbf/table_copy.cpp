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
#include "table_impl.h"

namespace dbf {

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string memoPathFor(const std::string& tableHostPath) {
    size_t slash = tableHostPath.find_last_of('/');
    size_t dot = tableHostPath.find_last_of('.');
    std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? tableHostPath
                           : tableHostPath.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : tableHostPath.substr(dot + 1);
    bool lower = !ext.empty() && ext[0] >= 'a' && ext[0] <= 'z';
    return base + (lower ? ".fpt" : ".FPT");
}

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

    std::unique_ptr<FptFile> memoOut;
    std::vector<int> memoFields;
    for (size_t i = 0; i < header_.fields.size(); ++i) {
        char t = header_.fields[i].type;
        if (t == 'M' || t == 'G' || t == 'P') memoFields.push_back(int(i));
    }
    if (!memoFields.empty() && fpt_)
        memoOut = FptFile::create(memoPathFor(target), fpt_->blockSize());
    removeStaleIndex(target);

    const uint32_t recLen = header_.recLen;
    uint32_t count = 0;
    for (goTop(); !eof_; skip(1)) {
        char* rec = out.reserve(recLen);
        std::memcpy(rec, cur_.data(), recLen);
        for (int i : memoFields) {
            const FieldDef& f = header_.fields[size_t(i)];
            char* field = rec + header_.offsets[size_t(i)];
            std::string_view old(field, size_t(f.length));
            uint32_t block = codec::allBlank(old) ? 0 : codec::readMemoBlock(old);
            uint32_t nb = 0;
            if (block != 0 && memoOut) {
                std::string bytes = fpt_->read(block);
                nb = memoOut->write(bytes, 0,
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
    if (memoOut) memoOut->flush();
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
        line.render(cur_.data(), out.reserve(len));
        any = true;
    }
    if (any) {
        char eofMark = char(format::kEofMark);
        out.write(std::string_view(&eofMark, 1));
    }
    out.close();
}

}  // namespace dbf

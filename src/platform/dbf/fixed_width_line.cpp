#include "fixed_width_line.h"

#include <cstring>

#include "field_codec.h"

namespace dbf {

FixedWidthLine::FixedWidthLine(const DbfHeader& header) {
    int at = 0;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const FieldDef& f = header.fields[i];
        if (codec::isMemoType(f.type) || f.type == '0') continue;
        const bool logical = f.type == 'L';
        const int from = header.offsets[i];
        if (!logical && !pieces_.empty() && !pieces_.back().logical &&
            pieces_.back().from + pieces_.back().width == from) {
            pieces_.back().width += f.length;  // adjacent plain fields: one copy
        } else {
            pieces_.push_back({from, at, f.length, logical});
        }
        at += f.length;
    }
    length_ = size_t(at) + 2;
}

void FixedWidthLine::render(const char* record, char* out) const {
    for (const Piece& p : pieces_) {
        if (p.logical) {
            char c = record[p.from];
            out[p.to] = c == ' ' ? ' ' : (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 'T' : 'F';
        } else {
            std::memcpy(out + p.to, record + p.from, size_t(p.width));
        }
    }
    out[length_ - 2] = '\r';
    out[length_ - 1] = '\n';
}

}  // namespace dbf

#pragma once
// One line of the fixed-width text copy of a table: every field in table order at its full
// width with no separator (character, number and date fields as the record holds them, a
// logical as T or F, a field never given a value as blanks; memo fields take no place), then
// carriage return and line feed. Runs of fields copied as they are become one block copy.
#include <cstddef>
#include <vector>

#include "dbf_header.h"

namespace dbf {

class FixedWidthLine {
  public:
    explicit FixedWidthLine(const DbfHeader& header);
    size_t length() const { return length_; }  // line end included
    // Writes the line of `record` (the record's bytes, deleted flag first) to `out`.
    void render(const char* record, char* out) const;

  private:
    struct Piece {
        int from = 0;  // offset in the record
        int to = 0;    // offset in the line
        int width = 0;
        bool logical = false;
    };
    std::vector<Piece> pieces_;
    size_t length_ = 2;
};

}  // namespace dbf

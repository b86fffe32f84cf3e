#pragma once
// Where the record, file and header (append) locks of a table lie: the FoxPro byte-range
// scheme that compound-index engines share, so that module programs see the launcher's locks
// and the launcher sees theirs. The offsets, and why no two locks meet: os/lock_offsets.h.
#include <cstdint>

namespace dbf {

struct LockRange {
    int64_t start = 0;
    int64_t length = 0;
};

class LockScheme {
  public:
    LockScheme(bool compoundIndex, uint32_t headerLen, uint32_t recLen)
        : cdx_(compoundIndex), headerLen_(headerLen), recLen_(recLen) {}

    LockRange record(uint32_t recno) const;
    LockRange file() const;
    LockRange header() const;  // taken while a record is appended
    bool compoundIndex() const { return cdx_; }

  private:
    bool cdx_;
    uint32_t headerLen_, recLen_;
};

}  // namespace dbf

#include "lock_scheme.h"

#include "dbf_format.h"

namespace dbf {

namespace fmt = format;

LockRange LockScheme::record(uint32_t recno) const {
    if (cdx_) return {fmt::kCdxLockBase - int64_t(recno), 1};
    return {fmt::kPlainLockBase + int64_t(recno - 1) * recLen_ + headerLen_, 1};
}

LockRange LockScheme::file() const {
    if (cdx_) return {fmt::kCdxLockBase - fmt::kCdxFileLockLength, fmt::kCdxFileLockLength};
    // From the byte after the base: the base byte is the append lock, and a file lock over it
    // would keep another program's append waiting instead of refused at once.
    return {fmt::kPlainLockBase + 1, fmt::kPlainFileLockLength};
}

LockRange LockScheme::header() const {
    return {cdx_ ? fmt::kCdxLockBase : fmt::kPlainLockBase, 1};
}

}  // namespace dbf

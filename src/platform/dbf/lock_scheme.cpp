#include "lock_scheme.h"

#include "../os/lock_offsets.h"

namespace dbf {

namespace locks = os::locks;

LockRange LockScheme::record(uint32_t recno) const {
    if (cdx_) return {locks::kCdxBase - int64_t(recno), 1};
    return {locks::kPlainBase + int64_t(recno - 1) * recLen_ + headerLen_, 1};
}

LockRange LockScheme::file() const {
    if (cdx_) return {locks::kCdxBase - locks::kCdxFileLockLength, locks::kCdxFileLockLength};
    // From the byte after the base: the base byte is the append lock, and a file lock over it
    // would keep another program's append waiting instead of refused at once.
    return {locks::kPlainBase + 1, locks::kPlainFileLockLength};
}

LockRange LockScheme::header() const {
    return {cdx_ ? locks::kCdxBase : locks::kPlainBase, 1};
}

}  // namespace dbf

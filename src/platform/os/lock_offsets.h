#pragma once
// Every byte-range lock that the programs sharing the suite's files take, in one place: the
// share mode of an open, the record, file and header (append) locks of a table in both FoxPro
// schemes, the page lock of a compound index and the block lock of a memo file. The offsets of
// the FoxPro schemes are fixed by the other xBase programs, whose locks must meet the launcher's
// where they take theirs; only the share-mode byte is this program's own choice.
//
// Why no two ranges can meet (on one file; locks on different files never meet):
//
// A table file (.DBF) with a compound index beside it (base B = 0x7FFFFFFE):
//   header (append) lock   B
//   record n (n >= 1)      B - n, below B
//   file lock              B - 0x07FFFFFF .. B - 1, below B
// The file lock covers the locks of records 1 to 0x07FFFFFF on purpose: a file lock and a
// record lock then refuse each other. Nothing else reaches B. (Record numbers from B up would
// fall on byte 0 and below, where no lock can be taken; FoxPro stops at a billion records.)
//
// A table file without one (base P = 0x40000000; header length H, record length L):
//   header (append) lock   P
//   record n (n >= 1)      P + (n - 1) * L + H, above P since a header holds at least its
//                          32 bytes and one field descriptor (H >= 64)
//   file lock              P + 1 .. 0x7FFFFFFD, leaving P free
// The highest byte a record lock can reach lies below 2^48: n, L and H are at most
// 0xFFFFFFFF, 0xFFFF and 0xFFFF (32- and 16-bit header fields), so
// P + (0xFFFFFFFF - 1) * 0xFFFF + 0xFFFF = 0xFFFF3FFF0001.
//
// The share mode (any table or copied file): one byte at 2^62, above everything either scheme
// can reach, so that no record lock of a table of any size lands on it. (It once lay at
// 0x80000000, where the lock of one record of a table over 1 GiB without an index fell on it.)
//
// A compound index file (.CDX): its page lock at 0x7FFFFFFE, past any index's end. A memo
// file (.FPT): its block lock on byte 0. On either, only the share-mode byte of a copy can
// meet them, and it lies far above both.
#include <cstdint>

namespace os::locks {

// --- table files ------------------------------------------------------------------------------
constexpr int64_t kCdxBase = 0x7FFFFFFE;              // with a compound index
constexpr int64_t kCdxFileLockLength = 0x07FFFFFF;    // the bytes just below the base
constexpr int64_t kPlainBase = 0x40000000;            // without one
constexpr int64_t kPlainFileLockLength = 0x3FFFFFFD;  // from the byte after the base

// --- every file opened as a table or copied -----------------------------------------------------
constexpr int64_t kShareModeByte = int64_t(1) << 62;

// --- compound index files: held shared while pages are read, exclusive while they change ----
constexpr int64_t kIndexByte = 0x7FFFFFFE;

// --- memo files: held exclusive while blocks are handed out ---------------------------------
constexpr int64_t kMemoByte = 0;

// The largest table the format allows, for the proofs below.
constexpr int64_t kMaxRecordCount = 0xFFFFFFFF;
constexpr int64_t kMaxRecordLength = 0xFFFF;
constexpr int64_t kMaxHeaderLength = 0xFFFF;
constexpr int64_t kPlainHighestRecordByte =
    kPlainBase + (kMaxRecordCount - 1) * kMaxRecordLength + kMaxHeaderLength;

static_assert(kPlainHighestRecordByte == 0xFFFF3FFF0001LL && kPlainHighestRecordByte < (1LL << 48));
static_assert(kShareModeByte > kPlainHighestRecordByte && kShareModeByte > kCdxBase);
static_assert(kPlainBase + kPlainFileLockLength == 0x7FFFFFFD);  // the file lock's last byte
static_assert(kShareModeByte > kIndexByte && kShareModeByte > kMemoByte);

}  // namespace os::locks

#pragma once
// Byte layout of FoxPro compound index files (CDX): 512-byte pages, a 1024-byte header per tag,
// compact leaf pages and interior pages. docs/formats/cdx.md describes the whole layout.
#include <cstddef>
#include <cstdint>

#include "platform/os/lock_offsets.h"

namespace dbf::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kHeaderSize = 1024;  // a tag header (and the file header) spans two pages
constexpr int32_t kNone = -1;           // sibling / free-list pointer at the end of a chain
// The byte every program sharing the file locks while it changes pages (exclusive) or reads
// them (shared), with every other lock offset in os/lock_offsets.h.
constexpr int64_t kIndexLockOffset = os::locks::kIndexByte;

// Tag header (the file header at offset 0 is the header of the tag directory).
constexpr size_t kHdrRoot = 0;        // int32 LE: offset of the root page
constexpr size_t kHdrFreeList = 4;    // int32 LE: first free page, -1 when none
constexpr size_t kHdrVersion = 8;     // uint32 LE: change counter, bumped on every update
constexpr size_t kHdrKeyLength = 12;  // uint16 LE
constexpr size_t kHdrOptions = 14;    // bit set, see kOpt*
constexpr size_t kHdrSignature = 15;
// The words at 504 to 510 place the two expressions in the pool, as offsets from its start.
// Writers put the key first (start 0) and the FOR expression after the key's NUL; some (the
// launcher's own before it gave the FOR start) put the pool's used length at 504 instead.
constexpr size_t kHdrDescending = 502;     // uint16 LE: 0 ascending, 1 descending
constexpr size_t kHdrForStart = 504;       // uint16 LE: key text + NUL
constexpr size_t kHdrForLength = 506;      // uint16 LE: FOR text + NUL (1 when none)
constexpr size_t kHdrKeyStart = 508;       // uint16 LE: 0
constexpr size_t kHdrKeyExprLength = 510;  // uint16 LE: key text + NUL
constexpr size_t kHdrExprPool = 512;       // key text NUL FOR text NUL
constexpr size_t kHdrExprPoolSize = 512;

constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructure = 0x80;  // set on the tag directory's header
constexpr uint8_t kSignature = 0x01;

// Page offsets are 32-bit and -1 (0xFFFFFFFF) marks the end of a chain: every page of a file
// ends at or before this offset.
constexpr uint64_t kMaxFileSize = 0xFFFFFE00;

constexpr int kMaxKeyLength = 240;
constexpr int kDirectoryKeyLength = 10;  // tag names, blank padded

// Every page.
constexpr size_t kNodeAttributes = 0;  // uint16 LE: bit 0 root, bit 1 leaf
constexpr size_t kNodeKeyCount = 2;    // uint16 LE
constexpr size_t kNodeLeft = 4;        // int32 LE: left sibling, -1 at the start of the level
constexpr size_t kNodeRight = 8;       // int32 LE: right sibling, -1 at the end of the level
constexpr uint16_t kAttrRoot = 0x01;
constexpr uint16_t kAttrLeaf = 0x02;

// Interior pages: from offset 12, entries of key bytes, record number (uint32 BE) and child
// page offset (uint32 BE). An entry's key and record number are those of the last entry below
// its child.
constexpr size_t kInteriorEntries = 12;
constexpr size_t kInteriorArea = kPageSize - kInteriorEntries;

// Compact leaf pages: a 24-byte header, then one packed little-endian info field per key
// (record number in the low bits, then the duplicate count, then the trailing count), and the
// keys' remaining bytes stored from the end of the page backwards.
constexpr size_t kLeafFreeSpace = 12;  // uint16 LE: unused bytes of the key area
constexpr size_t kLeafRecnoMask = 14;  // uint32 LE
constexpr size_t kLeafDupMask = 18;    // uint8
constexpr size_t kLeafTrailMask = 19;  // uint8
constexpr size_t kLeafRecnoBits = 20;  // uint8
constexpr size_t kLeafDupBits = 21;    // uint8
constexpr size_t kLeafTrailBits = 22;  // uint8
constexpr size_t kLeafInfoBytes = 23;  // uint8: bytes of one packed info field
constexpr size_t kLeafKeyArea = 24;
constexpr size_t kLeafAreaSize = kPageSize - kLeafKeyArea;  // 488

// Trailing bytes left out of a stored key: blanks for character keys, zero bytes for the
// 8-byte numeric and date encodings.
constexpr char kCharFill = ' ';
constexpr char kBinaryFill = '\0';

}  // namespace dbf::cdx

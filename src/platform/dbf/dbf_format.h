#pragma once
// Byte layouts of dBase tables (DBF) and FoxPro memo files (FPT). Every offset the engine
// reads or writes is named here; the offsets it locks are in os/lock_offsets.h with every other
// lock offset. The page docs/formats/dbf_fpt.md describes the same layouts in prose.
#include <cstdint>

namespace dbf::format {

// --- DBF header (little-endian) ------------------------------------------------------------
constexpr int kHeaderSize = 32;        // fixed part before the field descriptors
constexpr int kVersionOffset = 0;      // version byte
constexpr int kUpdateYearOffset = 1;   // YY (years since 1900), MM, DD of the last update
constexpr int kRecCountOffset = 4;     // uint32 record count
constexpr int kHeaderLenOffset = 8;    // uint16 header length (up to the first record)
constexpr int kRecLenOffset = 10;      // uint16 record length, deleted flag included
constexpr int kTableFlagsOffset = 28;  // FoxPro: 0x01 structural CDX, 0x02 memo
constexpr int kCodePageOffset = 29;    // language driver mark
constexpr int kFieldDescSize = 32;     // one field descriptor
constexpr int kFieldNameLen = 11;      // name, NUL padded
constexpr int kFieldTypeOffset = 11;
constexpr int kFieldDisplacementOffset = 12;  // FoxPro: uint32 offset in the record
constexpr int kFieldLenOffset = 16;
constexpr int kFieldDecOffset = 17;
constexpr int kFieldFlagsOffset = 18;  // Visual FoxPro: 0x02 nullable, 0x04 binary
constexpr uint8_t kHeaderTerminator = 0x0D;
constexpr uint8_t kEofMark = 0x1A;
constexpr int kVfpBacklinkSize = 263;  // after the terminator in Visual FoxPro tables

constexpr uint8_t kVersionDbase3 = 0x03;      // dBase III / FoxBASE+, no memo
constexpr uint8_t kVersionDbase3Memo = 0x83;  // dBase III with a DBT memo file
constexpr uint8_t kVersionVfp = 0x30;         // Visual FoxPro
constexpr uint8_t kVersionVfpAutoinc = 0x31;  // Visual FoxPro with autoincrement
constexpr uint8_t kVersionVfpVarchar = 0x32;  // Visual FoxPro with varchar/varbinary
constexpr uint8_t kVersionFoxProMemo = 0xF5;  // FoxPro 2.x with an FPT memo file

constexpr uint8_t kTableFlagCdx = 0x01;
constexpr uint8_t kTableFlagMemo = 0x02;

constexpr char kLiveMark = ' ';  // first byte of a record
constexpr char kDeletedMark = '*';

constexpr int kMaxRecordLength = 65535;
constexpr int kMaxFields = 2046;

// --- FPT memo file (big-endian header and block heads) -------------------------------------
constexpr int kFptHeaderSize = 512;
constexpr int kFptNextFreeOffset = 0;   // uint32 next free block
constexpr int kFptBlockSizeOffset = 6;  // uint16 block size in bytes
constexpr int kFptBlockHeadSize = 8;    // uint32 type, uint32 length
constexpr uint32_t kFptTypePicture = 0;
constexpr uint32_t kFptTypeText = 1;
constexpr int kFptDefaultBlockSize = 64;

}  // namespace dbf::format

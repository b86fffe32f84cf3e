#pragma once
// Byte layout of a settings file (.MEM): records of a 32-byte header and a value, then one end
// byte. Described in docs/formats/mem.md; used by the writer and the reader alike.
#include <cstddef>
#include <cstdint>

namespace shared::mem_layout {

constexpr size_t kHeaderSize = 32;
constexpr size_t kNameSize = 11;    // name, zero-padded; byte 10 always zero
constexpr size_t kNameMax = 10;     // longer names are cut to their first 10 characters
constexpr size_t kTypeOffset = 11;  // type letter + 128
constexpr size_t kLengthOffset = 16;
constexpr size_t kDecimalsOffset = 17;
constexpr uint8_t kTypeHighBit = 0x80;

constexpr char kCharacter = 'C';
constexpr char kNumber = 'N';
constexpr char kDate = 'D';
constexpr char kDateTime = 'T';
constexpr char kLogical = 'L';

constexpr size_t kDoubleSize = 8;  // numbers, dates, date-and-time: little-endian IEEE 754
constexpr size_t kLogicalSize = 1;
constexpr size_t kMaxTextLength = 32766;  // longer texts are not written
constexpr uint8_t kEndByte = 0x1A;

}  // namespace shared::mem_layout

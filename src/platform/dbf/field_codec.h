#pragma once
// Reading and writing one field inside a record's bytes, by the field's type: text, numbers
// (as text for N and F, binary for the FoxPro types I, B, Y), dates (D as YYYYMMDD, T as a
// binary day and time), logicals, and memo block numbers (ten digits or four binary bytes).
#include <cstdint>
#include <string>
#include <string_view>

#include "../runtime/date.h"
#include "field_def.h"

namespace dbf::codec {

// Fields whose bytes point into the memo file: M, G (OLE objects), P (pictures) and Visual
// FoxPro's W (blobs).
inline bool isMemoType(char type) {
    return type == 'M' || type == 'G' || type == 'P' || type == 'W';
}

bool allBlank(std::string_view bytes);  // blanks only (a field never given a value)

double readNumber(const FieldDef& f, std::string_view bytes);
rt::Date readDate(const FieldDef& f, std::string_view bytes);
bool readLogical(const FieldDef& f, std::string_view bytes);
uint32_t readMemoBlock(std::string_view bytes);  // 0 when none

// Text cut or blank-padded to the width.
void writeText(std::string_view text, char* out, int width);
void writeDate(rt::Date date, char* out, int width);
void writeLogical(bool value, char* out);
void writeMemoBlock(uint32_t block, char* out, int width);
// Asterisks over the whole field (a number too wide for it).
void writeStars(char* out, int width);

uint32_t readLe32(const void* p);
uint16_t readLe16(const void* p);
void writeLe32(void* p, uint32_t v);
void writeLe16(void* p, uint16_t v);
uint32_t readBe32(const void* p);
void writeBe32(void* p, uint32_t v);

}  // namespace dbf::codec

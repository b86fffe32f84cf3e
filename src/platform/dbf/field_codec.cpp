#include "field_codec.h"

#include <cstring>

#include "number_format.h"

namespace dbf::codec {

uint32_t readLe32(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t readLe16(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return uint16_t(b[0] | b[1] << 8);
}
void writeLe32(void* p, uint32_t v) {
    auto* b = static_cast<unsigned char*>(p);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}
void writeLe16(void* p, uint16_t v) {
    auto* b = static_cast<unsigned char*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
uint32_t readBe32(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
void writeBe32(void* p, uint32_t v) {
    auto* b = static_cast<unsigned char*>(p);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (24 - 8 * i));
}

bool allBlank(std::string_view bytes) {
    for (char c : bytes)
        if (c != ' ') return false;
    return true;
}

double readNumber(const FieldDef& f, std::string_view b) {
    switch (f.type) {
        case 'N':
        case 'F':
            return parseNumber(b);
        case 'I':
            return b.size() == 4 ? double(int32_t(readLe32(b.data()))) : 0.0;
        case 'B':
            if (b.size() == 8) {
                double d;
                std::memcpy(&d, b.data(), 8);  // little-endian on every host we build for
                return d;
            }
            return 0;
        case 'Y':
            if (b.size() == 8) {
                int64_t v =
                    int64_t(uint64_t(readLe32(b.data())) | uint64_t(readLe32(b.data() + 4)) << 32);
                return double(v) / 10000.0;
            }
            return 0;
        default:
            return 0;
    }
}

rt::Date readDate(const FieldDef& f, std::string_view b) {
    if (f.type == 'D') {
        // Eight digits, the common case, read in place; anything else by the full rules.
        if (b.size() == 8) {
            int v[8];
            bool allDigits = true;
            for (int i = 0; i < 8; ++i) {
                v[i] = b[size_t(i)] - '0';
                allDigits = allDigits && v[i] >= 0 && v[i] <= 9;
            }
            if (allDigits)
                return rt::Date::fromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3],
                                         v[4] * 10 + v[5], v[6] * 10 + v[7]);
        }
        return rt::Date::parseDtos(b).value_or(rt::Date());
    }
    if (f.type == 'T' && b.size() == 8) {
        int32_t jdn = int32_t(readLe32(b.data()));
        return jdn > 0 ? rt::Date::fromJulian(jdn) : rt::Date();
    }
    return rt::Date();
}

bool readLogical(const FieldDef& f, std::string_view b) {
    if (f.type != 'L' || b.empty()) return false;
    char c = b[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

uint32_t readMemoBlock(std::string_view b) {
    if (b.size() == 4) return readLe32(b.data());
    uint64_t v = 0;
    for (char c : b) {
        if (c >= '0' && c <= '9') {
            v = v * 10 + uint64_t(c - '0');
            if (v > 0xFFFFFFFFu) return 0;
        }
    }
    return uint32_t(v);
}

void writeText(std::string_view text, char* out, int width) {
    size_t n = std::min(text.size(), size_t(width));
    std::memcpy(out, text.data(), n);
    std::memset(out + n, ' ', size_t(width) - n);
}

void writeDate(rt::Date date, char* out, int width) {
    if (date.empty() || width < 8) {
        std::memset(out, ' ', size_t(width));
        return;
    }
    // Walks write the same day into several fields and records in a row: the last day's
    // digits are kept.
    thread_local int64_t lastDay = 0;
    thread_local char lastDigits[8];
    if (date.julian() == lastDay) {
        std::memcpy(out, lastDigits, 8);
        std::memset(out + 8, ' ', size_t(width - 8));
        return;
    }
    // Year, month and day from the Julian day in one pass (Fliegel & Van Flandern), written
    // as eight digits without going through a formatted print for every record.
    int64_t a = date.julian() + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t d = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * d / 4;
    int64_t m = (5 * e + 2) / 153;
    int day = int(e - (153 * m + 2) / 5 + 1);
    int month = int(m + 3 - 12 * (m / 10));
    int year = int(100 * b + d - 4800 + m / 10);
    if (year < 0 || year > 9999) {
        writeText(date.dtos(), out, width);
        return;
    }
    const int parts[3][2] = {{year, 4}, {month, 2}, {day, 2}};
    int at = 0;
    for (const auto& p : parts) {
        int v = p[0];
        for (int i = p[1] - 1; i >= 0; --i) {
            out[at + i] = char('0' + v % 10);
            v /= 10;
        }
        at += p[1];
    }
    lastDay = date.julian();
    std::memcpy(lastDigits, out, 8);
    std::memset(out + 8, ' ', size_t(width - 8));
}

void writeLogical(bool value, char* out) {
    *out = value ? 'T' : 'F';
}

void writeMemoBlock(uint32_t block, char* out, int width) {
    if (width == 4) {
        writeLe32(out, block);
        return;
    }
    if (block == 0) {
        std::memset(out, ' ', size_t(width));
        return;
    }
    std::string digits = std::to_string(block);
    if (int(digits.size()) > width) digits = digits.substr(digits.size() - size_t(width));
    std::memset(out, ' ', size_t(width));
    std::memcpy(out + width - int(digits.size()), digits.data(), digits.size());
}

void writeStars(char* out, int width) {
    std::memset(out, '*', size_t(width));
}

}  // namespace dbf::codec

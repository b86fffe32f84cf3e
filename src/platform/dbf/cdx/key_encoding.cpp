// Stored forms of index keys: character keys padded to the key length, numbers and dates as
// the order-preserving 8-byte form of the IEEE double that FoxPro compound indexes use. Nothing
// here follows the process locale (which the GUI sets from the workstation's): names are
// upper-cased and numbers read the same on every workstation.
#include <bit>
#include <cstring>

#include "platform/dbf/index_file.h"
#include "platform/dbf/number_format.h"
#include "platform/runtime/code_page.h"

namespace dbf {

namespace {

std::string encodeDouble(double d) {
    if (d == 0.0) d = 0.0;  // -0 and +0 are the same key
    uint64_t bits = std::bit_cast<uint64_t>(d);
    // Positive numbers: the sign bit set makes them sort above every negative one; negative
    // numbers: all bits inverted so that larger magnitudes sort lower.
    bits = (bits >> 63) ? ~bits : (bits | (uint64_t{1} << 63));
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = char(uint8_t(bits >> (56 - 8 * i)));
    return out;
}

}  // namespace

std::string encodeKey(const KeyValue& value, char keyType, int keyLength) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        if (keyType == 'N' || keyType == 'D') {
            // A date typed as its dtos text, or a number as text: take it for what it says.
            if (keyType == 'D') {
                auto d = rt::Date::parseDtos(*s);
                return encodeDouble(d ? double(d->julian()) : 0.0);
            }
            return encodeDouble(parseNumber(*s));
        }
        std::string out = *s;
        if (keyLength > 0) out.resize(keyLength, ' ');
        return out;
    }
    if (const auto* d = std::get_if<double>(&value)) return encodeDouble(*d);
    if (const auto* dt = std::get_if<rt::Date>(&value)) return encodeDouble(double(dt->julian()));
    const bool b = std::get<bool>(value);
    std::string out(b ? "T" : "F");
    if (keyLength > 1) out.resize(keyLength, ' ');
    return out;
}

double decodeNumericKey(std::string_view stored) {
    if (stored.size() < 8) return 0.0;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | uint8_t(stored[i]);
    bits = (bits >> 63) ? (bits & ~(uint64_t{1} << 63)) : ~bits;
    return std::bit_cast<double>(bits);
}

char keyTypeOfExpression(std::string_view expression, int keyLength,
                         const std::vector<FieldDef>& fields) {
    std::string e;
    for (char c : expression)
        if (c != ' ') e += c;
    e = rt::upperAscii(e);
    // An alias prefix ("CADCLI->CODIGO") names the same field.
    if (auto arrow = e.rfind("->"); arrow != std::string::npos) e = e.substr(arrow + 2);
    bool bare = !e.empty();
    for (char c : e)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) bare = false;
    for (const FieldDef& f : fields) {
        if (rt::upperAscii(f.name) != e) continue;
        switch (f.type) {
            case 'N':
            case 'F':
            case 'I':
            case 'B':
            case 'Y':
                return 'N';
            case 'D':
            case 'T':
                return 'D';
            case 'L':
                return 'L';
            default:
                return 'C';
        }
    }
    // Anything else the module programs index on (DTOS(), STR(), UPPER(), concatenations)
    // yields text; only a bare numeric or date field gives an 8-byte binary key.
    return bare ? '\0' : 'C';
}

}  // namespace dbf

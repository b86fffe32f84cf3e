// The keys of an index being built, gathered from the table's records into one buffer sized
// once for them. A key expression that only names fields is read straight from the records'
// bytes, the way every other program evaluates the expression stored in the tag; any other key
// is the caller's function's, computed on each record made current.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "../runtime/code_page.h"
#include "field_codec.h"
#include "table_impl.h"

namespace dbf {

namespace {

// The fields of an expression made of field names joined by '+' ("TIPO+NFISCAL+SERIE",
// "CADCLI->CODIGO"), in order; nothing when it is anything else (a function, a literal).
std::optional<std::vector<std::string>> fieldNames(std::string_view expression) {
    std::vector<std::string> names;
    for (;;) {
        const size_t plus = expression.find('+');
        std::string_view part = rt::trimView(expression.substr(0, plus));
        if (const size_t arrow = part.rfind("->"); arrow != std::string_view::npos)
            part = part.substr(arrow + 2);
        if (part.empty()) return std::nullopt;
        for (char c : part) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (!letter && !(c >= '0' && c <= '9') && c != '_') return std::nullopt;
        }
        names.emplace_back(part);
        if (plus == std::string_view::npos) return names;
        expression.remove_prefix(plus + 1);
    }
}

// Copies the n bytes of a field, a few dozen as a rule, in moves of fixed size (overlapping at
// the end) rather than through a library call for each record.
inline void copyField(uint8_t* to, const char* from, size_t n) {
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 < n; i += 8) std::memcpy(to + i, from + i, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else {
        for (size_t i = 0; i < n; ++i) to[i] = uint8_t(from[i]);
    }
}

}  // namespace

KeyBuffer TableImpl::gatherKeys(const IndexSpec& spec, const TagInfo& tag) {
    const uint32_t count = store_->recCount();
    const size_t kl = size_t(tag.keyLength);
    const bool binary = tag.keyType == 'N' || tag.keyType == 'D';
    KeyBuffer keys(tag.keyLength, binary ? '\0' : ' ', count);

    // Where the key comes from: character fields, one after the other (cut or blank-padded to
    // the key length); a numeric or date field's value; or, when neither, the function.
    enum class Source { Function, Text, Number, Date } source = Source::Function;
    struct Piece {
        size_t offset, length;
    };
    std::vector<Piece> pieces;
    const FieldDef* field = nullptr;
    if (const auto names = fieldNames(spec.keyExpression)) {
        source = Source::Text;
        for (const std::string& name : *names) {
            const int i = fieldIndex(name);
            if (i < 0) {
                source = Source::Function;
                break;
            }
            field = &header_.fields[size_t(i)];
            pieces.push_back({size_t(header_.offsets[size_t(i)]), size_t(field->length)});
            const char t = field->type;
            if (tag.keyType == 'C' && t == 'C') continue;
            const bool alone = names->size() == 1 && kl == 8;
            if (alone && tag.keyType == 'N' &&
                (t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y'))
                source = Source::Number;
            else if (alone && tag.keyType == 'D' && (t == 'D' || t == 'T'))
                source = Source::Date;
            else
                source = Source::Function;
            break;
        }
    }

    for (uint32_t r = 1; r <= count; ++r) {
        const char* rec;
        if (spec.forCondition || source == Source::Function) {
            load(r);
            if (spec.forCondition && !spec.forCondition(*owner_)) continue;
            rec = rec_;
        } else {
            rec = store_->read(r);
        }
        switch (source) {
            case Source::Text: {
                uint8_t* k = keys.add(r);
                size_t at = 0;
                for (const Piece& p : pieces) {
                    const size_t n = std::min(p.length, kl - at);
                    copyField(k + at, rec + p.offset, n);
                    at += n;
                }
                if (at < kl) std::memset(k + at, ' ', kl - at);
                break;
            }
            case Source::Number:
                keys.add(
                    encodeKey(codec::readNumber(*field, std::string_view(rec + pieces[0].offset,
                                                                         pieces[0].length)),
                              'N', 8),
                    r);
                break;
            case Source::Date:
                keys.add(encodeKey(codec::readDate(*field, std::string_view(rec + pieces[0].offset,
                                                                            pieces[0].length)),
                                   'D', 8),
                         r);
                break;
            case Source::Function: {
                KeyValue value = spec.key(*owner_);
                if (const auto* text = std::get_if<std::string>(&value); text && tag.keyType == 'C')
                    keys.add(*text, r);
                else
                    keys.add(encodeKey(value, tag.keyType, tag.keyLength), r);
                break;
            }
        }
    }
    return keys;
}

}  // namespace dbf

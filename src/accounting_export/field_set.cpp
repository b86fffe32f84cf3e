#include "accounting_export/field_set.h"

namespace accounting {

FieldSet::FieldSet(dbf::Table& table, std::initializer_list<std::string> names)
    : table_(table), names_(names) {
    for (const std::string& name : names_) index_.push_back(table_.fieldIndex(name));
}

std::string_view FieldSet::view(int i) const {
    const int at = index_[size_t(i)];
    return at >= 0 ? table_.view(at) : table_.view(names_[size_t(i)]);
}

double FieldSet::num(int i) const {
    const int at = index_[size_t(i)];
    return at >= 0 ? table_.num(at) : table_.num(names_[size_t(i)]);
}

rt::Date FieldSet::date(int i) const {
    const int at = index_[size_t(i)];
    return at >= 0 ? table_.date(at) : table_.date(names_[size_t(i)]);
}

dbf::KeyValue FieldSet::key(int i) const {
    const int at = index_[size_t(i)];
    if (at < 0) return std::string(view(i));
    switch (table_.fields()[size_t(at)].type) {
        case 'N':
        case 'F':
        case 'I':
        case 'B':
        case 'Y':
            return table_.num(at);
        case 'D':
        case 'T':
            return table_.date(at);
        case 'L':
            return table_.logical(at);
        default:
            return std::string(table_.view(at));
    }
}

}  // namespace accounting

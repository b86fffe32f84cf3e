#pragma once
// One field of one open table, its position looked up once: the exports read and assign a
// dozen fields for each of up to millions of records, and looking a name up each time would
// cost more than the reading. A field the table lacks goes by its name, so that the error the
// engine raises names it.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "key_value.h"
#include "table.h"

namespace dbf {

class Column {
  public:
    Column(const Table& table, std::string name)
        : name_(std::move(name)), index_(table.fieldIndex(name_)) {
        if (index_ >= 0) type_ = table.fields()[size_t(index_)].type;
    }

    const std::string& name() const { return name_; }
    // The field's type letter; '\0' when the table lacks the field.
    char type() const { return type_; }

    std::string_view view(const Table& t) const {
        return index_ >= 0 ? t.view(index_) : t.view(name_);
    }
    rt::Date date(const Table& t) const { return index_ >= 0 ? t.date(index_) : t.date(name_); }
    double num(const Table& t) const { return index_ >= 0 ? t.num(index_) : t.num(name_); }
    bool logical(const Table& t) const {
        return index_ >= 0 ? t.logical(index_) : t.logical(name_);
    }
    // The value as its type reads it, for seeks and exact comparisons: bytes at full width
    // for character fields (and any type without a better reading), a number, a date or a
    // logical.
    KeyValue value(const Table& t) const {
        switch (type_) {
            case 'N':
            case 'F':
            case 'I':
            case 'B':
            case 'Y':
                return num(t);
            case 'D':
            case 'T':
                return date(t);
            case 'L':
                return logical(t);
            default:
                return std::string(view(t));
        }
    }

    template <class V>
    void replace(Table& t, const V& value) const {
        if (index_ >= 0) {
            t.replace(index_, value);
        } else if constexpr (std::is_same_v<V, std::string_view>) {
            t.replace(name_, std::string(value));
        } else {
            t.replace(name_, value);
        }
    }

  private:
    std::string name_;
    int index_;
    char type_ = '\0';
};

}  // namespace dbf

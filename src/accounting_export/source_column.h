#pragma once
// A field of a fiscal-books table that a step reads record after record, its position looked
// up once. The module owns the layout: a table that lacks the field is not one this export can
// read, and the error names the table and the field and ends the program instead of exporting
// blanks in the field's place.
#include <string>
#include <string_view>

#include "platform/dbf/table.h"
#include "platform/runtime/date.h"

namespace rt {
class ErrorHandler;
}

namespace accounting {

class SourceColumn {
  public:
    SourceColumn(rt::ErrorHandler& errors, const dbf::Table& table, const char* name);

    // The bytes as stored, at the field's full width.
    std::string_view view(const dbf::Table& t) const { return t.view(index_); }
    double num(const dbf::Table& t) const;  // a number field's value; other fields: Val()
    rt::Date date(const dbf::Table& t) const { return t.date(index_); }
    // A date as text "YYYYMMDD" (eight blanks when empty); a character field as stored.
    std::string dateText(const dbf::Table& t) const;
    // The text: a memo's contents, any other field as stored.
    std::string text(const dbf::Table& t) const;
    bool blank(const dbf::Table& t) const;  // nothing but blanks

  private:
    int index_;
    char type_;
};

}  // namespace accounting

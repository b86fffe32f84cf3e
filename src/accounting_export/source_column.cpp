#include "accounting_export/source_column.h"

#include "platform/dbf/number_format.h"
#include "platform/runtime/error_handler.h"

namespace accounting {

SourceColumn::SourceColumn(rt::ErrorHandler& errors, const dbf::Table& table, const char* name)
    : index_(table.fieldIndex(name)) {
    if (index_ < 0) {
        rt::Error e;
        e.subsystem = "DBFCDX";
        e.genCode = rt::gencode::kArgument;
        e.subCode = 1003;
        e.description = "Variable does not exist";
        e.operation = std::string("FIELD ") + name;
        e.fileName = table.path();
        errors.raise(e);  // allows no Default: the program ends
        throw rt::ProgramExit(e.summary());
    }
    type_ = table.fields()[size_t(index_)].type;
}

double SourceColumn::num(const dbf::Table& t) const {
    if (type_ == 'N' || type_ == 'F' || type_ == 'I' || type_ == 'B' || type_ == 'Y')
        return t.num(index_);
    // A number kept in a character field: its leading number, as Val() reads it ("12 A" is 12,
    // "S/N" is 0).
    std::string_view s = t.view(index_);
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return 0;
    size_t e = b;
    if (s[e] == '-' || s[e] == '+') ++e;
    bool point = false;
    while (e < s.size() && ((s[e] >= '0' && s[e] <= '9') || (s[e] == '.' && !point))) {
        point = point || s[e] == '.';
        ++e;
    }
    return dbf::parseNumber(s.substr(b, e - b));
}

std::string SourceColumn::dateText(const dbf::Table& t) const {
    if (type_ == 'D') return t.date(index_).dtos();
    return std::string(t.view(index_));
}

std::string SourceColumn::text(const dbf::Table& t) const {
    if (type_ == 'M') return t.memo(t.fields()[size_t(index_)].name);
    return std::string(t.view(index_));
}

bool SourceColumn::blank(const dbf::Table& t) const {
    return t.view(index_).find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace accounting

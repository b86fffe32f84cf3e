#include "audit_values.h"

#include <variant>

#include "platform/dbf/number_format.h"
#include "platform/dbf/table.h"
#include "platform/runtime/code_page.h"

namespace exports {

std::vector<FieldCopy> fieldCopies(
    const dbf::Table& out, const dbf::Table& in,
    std::initializer_list<std::pair<const char*, const char*>> names) {
    std::vector<FieldCopy> copies;
    for (const auto& [to, from] : names)
        copies.push_back({dbf::Column(out, to), dbf::Column(in, from)});
    return copies;
}

void copyFields(dbf::Table& out, const dbf::Table& in, const std::vector<FieldCopy>& copies) {
    for (const FieldCopy& copy : copies) copyField(out, copy.to, in, copy.from);
}

double numberOf(const dbf::Column& field, const dbf::Table& table) {
    return field.type() == 'C' ? dbf::parseNumber(field.view(table)) : field.num(table);
}

void copyField(dbf::Table& out, const dbf::Column& to, const dbf::Table& from,
               const dbf::Column& field) {
    switch (to.type()) {
        case 'N':
            to.replace(out, numberOf(field, from));
            return;
        case 'D':
            if (field.type() == 'C')
                to.replace(out, rt::Date::parseDtos(field.view(from)).value_or(rt::Date()));
            else
                to.replace(out, field.date(from));
            return;
        default:
            to.replace(out, field.view(from));
    }
}

bool isEmptyValue(const dbf::KeyValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return rt::trimView(*text).empty();
    if (const auto* number = std::get_if<double>(&value)) return *number == 0;
    if (const auto* date = std::get_if<rt::Date>(&value)) return date->empty();
    return !std::get<bool>(value);
}

std::function<bool(const dbf::Table&)> dateInPeriod(const dbf::Table& table,
                                                    const std::string& dateField,
                                                    const AuditPeriod& period) {
    return [date = dbf::Column(table, dateField), period](const dbf::Table& t) {
        return period.contains(date.date(t));
    };
}

std::function<bool(const dbf::Table&)> dateInPeriodAndPositive(const dbf::Table& table,
                                                               const std::string& dateField,
                                                               const std::string& amountField,
                                                               const AuditPeriod& period) {
    return [date = dbf::Column(table, dateField), amount = dbf::Column(table, amountField), period](
               const dbf::Table& t) { return period.contains(date.date(t)) && amount.num(t) > 0; };
}

}  // namespace exports

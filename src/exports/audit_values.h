#pragma once
// Values as the audit export reads and writes them: field copies by the output's type, blanks
// trimmed, emptiness, and the period filters of the driving tables.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit_step.h"
#include "platform/dbf/column.h"
#include "platform/dbf/key_value.h"

namespace exports {

// One output field and the source field it takes.
struct FieldCopy {
    dbf::Column to, from;
};
// The pairs (output field, source field) of a mapping, looked up once.
std::vector<FieldCopy> fieldCopies(
    const dbf::Table& out, const dbf::Table& in,
    std::initializer_list<std::pair<const char*, const char*>> names);
void copyFields(dbf::Table& out, const dbf::Table& in, const std::vector<FieldCopy>& copies);

// A field's value as a number: a character field's text read as one.
double numberOf(const dbf::Column& field, const dbf::Table& table);

// Assigns a source field to an output field by the output's type: character fields take the
// source's bytes at full width (cut or padded by the assignment), numbers and dates their
// value.
void copyField(dbf::Table& out, const dbf::Column& to, const dbf::Table& from,
               const dbf::Column& field);

// Empty as the module programs mean it: a text of blanks only, 0, the empty date, false.
bool isEmptyValue(const dbf::KeyValue& value);

// The driving table's filters: a date in the period; and that with an amount above 0.
std::function<bool(const dbf::Table&)> dateInPeriod(const dbf::Table& table,
                                                    const std::string& dateField,
                                                    const AuditPeriod& period);
std::function<bool(const dbf::Table&)> dateInPeriodAndPositive(const dbf::Table& table,
                                                               const std::string& dateField,
                                                               const std::string& amountField,
                                                               const AuditPeriod& period);

}  // namespace exports

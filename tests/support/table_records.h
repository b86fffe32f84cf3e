#pragma once
// Tables of a test's installation written by the engine from records given field by field:
// the fields a record does not name stay blank, and a record can be marked deleted. Header-only,
// so that test_support needs no table engine of its own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/dbf/work_areas.h"

namespace testing_support {

using FieldValue = std::variant<std::string, double, rt::Date, bool>;

struct Record {
    std::vector<std::pair<std::string, FieldValue>> fields;
    bool deleted = false;
};

// Creates the table at the system path `path` (replacing any), appends the records in order and
// closes it again.
inline void writeTable(dbf::WorkAreas& db, const std::string& path,
                       const std::vector<dbf::FieldDef>& fields,
                       const std::vector<Record>& records) {
    db.create(path, fields);
    dbf::Table* t = db.use(path, "FIXTURE", true);
    ASSERT_NE(t, nullptr) << path;
    for (const Record& r : records) {
        ASSERT_TRUE(t->appendBlank());
        for (const auto& [name, value] : r.fields)
            std::visit([&, &name = name](const auto& v) { t->replace(name, v); }, value);
        if (r.deleted) t->deleteRecord();
    }
    db.close("FIXTURE");
}

}  // namespace testing_support

#include "called_operations.h"

#include "accounting_export/export_driver.h"
#include "exports/audit_export.h"
#include "maintenance/reindex.h"
#include "platform/runtime/ascii_case.h"

namespace launcher {

namespace {

struct Row {
    std::string_view name;  // in capitals
    CalledOperation run;
};

constexpr Row kRows[] = {
    {"KORVALIS", &exports::KORVALIS},
    {"INDEXACAO", &maintenance::INDEXACAO},
    {"EXPORTAMASTERMAQ", &accounting::EXPORTAMASTERMAQ},
};

}  // namespace

CalledOperation findCalledOperation(std::string_view name) {
    for (const Row& row : kRows)
        if (rt::equalsIgnoringCase(name, row.name)) return row.run;
    return nullptr;
}

std::vector<std::string> calledOperationNames() {
    std::vector<std::string> names;
    for (const Row& row : kRows) names.emplace_back(row.name);
    return names;
}

}  // namespace launcher

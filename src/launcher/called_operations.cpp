#include "called_operations.h"

#include "accounting_export/export_driver.h"
#include "exports/audit_export.h"
#include "maintenance/reindex.h"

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

bool sameName(std::string_view given, std::string_view name) {
    if (given.size() != name.size()) return false;
    for (size_t i = 0; i < given.size(); ++i) {
        char c = given[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != name[i]) return false;
    }
    return true;
}

}  // namespace

CalledOperation findCalledOperation(std::string_view name) {
    for (const Row& row : kRows)
        if (sameName(name, row.name)) return row.run;
    return nullptr;
}

std::vector<std::string> calledOperationNames() {
    std::vector<std::string> names;
    for (const Row& row : kRows) names.emplace_back(row.name);
    return names;
}

}  // namespace launcher

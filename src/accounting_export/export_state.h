#pragma once
// What one accounting export carries from step to step: the period (both days included), the
// running invoice reference and the company-code suffix. The driver owns it; the filling steps
// read the period and the invoices step advances the reference.
#include <string>

#include "platform/runtime/date.h"

struct Context;

namespace accounting {

struct ExportState {
    rt::Date ddataIni;
    rt::Date ddataFim;
    double nxref = 1;
    std::string suffix;  // three digits, "007"
};

// The full path of a file of the export folder as the user and the archive see it: the current
// drive letter, ":\", the current directory, "\MMQ\" and the name.
std::string exportFolderPath(const Context& ctx, const std::string& name);

}  // namespace accounting

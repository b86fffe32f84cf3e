#pragma once
// The operations that no control of the window reaches and that run only when called, by the
// name `launcher --call NAME` gives (compared without regard to case). Another operation is
// one more row of the table in called_operations.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/outcome.h"

struct Context;

namespace launcher {

using CalledOperation = rt::Outcome (*)(Context&);

// nullptr when no operation bears that name.
CalledOperation findCalledOperation(std::string_view name);
// The names in the table's order, for messages.
std::vector<std::string> calledOperationNames();

}  // namespace launcher

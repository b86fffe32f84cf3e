#pragma once
// Runs a batch file the launcher wrote, on hosts without the Windows command interpreter: a
// small interpreter for "@" prefixes, REM, CLS, EXIT [n] and ARJ (the installation's ARJ.EXE
// when it is runnable, else Debian's arj, with the DOS masks expanded here). Any other line
// fails closed with a non-zero exit status.
#include <functional>
#include <string>

namespace os {

class System;

// Returns the batch file's exit status, or -1 when it could not be read.
int runBatch(const System& system, const std::string& batchPath,
             const std::function<void()>& pump = {});

}  // namespace os

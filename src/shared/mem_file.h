#pragma once
// Settings files (.MEM): MEMSAVE writes the variables a mask selects, MEMRESTORE reads a file
// back into variables of the calling operation. Byte layout: docs/formats/mem.md. They sit
// above the os layer, which resolves their names, so that the run-time layer below stays
// free of it.
#include <string>

#include "platform/runtime/mem_value.h"

namespace os {
class System;
}
namespace rt {
class ErrorHandler;
class MemVars;
}  // namespace rt

namespace shared {

struct MemFileDeps {
    rt::MemVars& vars;
    rt::ErrorHandler& errors;
    os::System& os;  // resolves the system's own paths
};

// mask: "*" for every variable that exists, or one variable name.
void MEMSAVE(MemFileDeps deps, const std::string& fileName, const std::string& mask);
// Returns false when the file could not be opened (after the error dialog's Default).
bool MEMRESTORE(MemFileDeps deps, const std::string& fileName);

}  // namespace shared

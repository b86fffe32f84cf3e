#pragma once
// EXECUTA, the run-module operation behind every module button: derives the module's data
// directory and its Windows and DOS programs from one program name, starts the installed one
// inside the data directory without waiting, and always comes back to the launcher's directory.
#include <string>

struct Context;

namespace launcher {

// What one program name stands for. Empty program names mean the module has no program of
// that kind.
struct ModulePrograms {
    std::string dataDir;         // ".\BIL"
    std::string windowsProgram;  // "XBIL.EXE"
    std::string dosProgram;      // "BIL.EXE"
};

// The three derivation tables and the completion of the two program names.
ModulePrograms derivePrograms(const std::string& programName);

void EXECUTA(Context& ctx, const std::string& programName);

}  // namespace launcher

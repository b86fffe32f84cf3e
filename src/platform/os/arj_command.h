#pragma once
// One ARJ line of a batch file: what it may say and how it runs. Only what the launcher's own
// batch files say is run: "a" (add) with -y, -r, -x<mask>, the archive and DOS masks, and "x"
// (extract with paths) with -y, -r and the archive. Arguments are words split on blanks, taken
// literally: no quoting, no shell.
#include <optional>
#include <string>
#include <vector>

#include "arj_file_list.h"

namespace os {

struct BatchEnvironment;

struct ArjCommand {
    char command = 0;        // 'A' add, 'X' extract
    std::string archive;     // as written on the line (the system's own path)
    ArjSelection selection;  // for 'A'
};

// The words after "ARJ"; nullopt for anything outside the forms above.
std::optional<ArjCommand> parseArjCommand(const std::vector<std::string>& words);

// The archiver a line runs: the installation's ARJ.EXE (any case) in `workDir` when this host
// can run it (an executable file that is not a DOS or Windows program), else `fallback` when
// that is executable; "" when neither.
std::string chooseArchiver(const std::string& workDir, const std::string& fallback);

// Runs the line and returns the archiver's exit status, kBatchCommandNotFound when no archiver
// could be started, or kArchiveRefused for an archive whose entries would land outside the
// working folder or that holds what env.extractOnly does not take (nothing of it is then
// written). An archiver that outlives env.timeLimit is ended and its status is non-zero; an
// archive it was making is then removed.
int runArjCommand(const ArjCommand& command, const BatchEnvironment& env);

inline constexpr int kArchiveRefused = 2;  // the archiver's own "fatal error"

}  // namespace os

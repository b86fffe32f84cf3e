#pragma once
// Runs a batch file the launcher wrote, on hosts without the Windows command interpreter: a
// small interpreter for "@" prefixes, REM, CLS, EXIT [n] and ARJ (the installation's ARJ.EXE
// when it is runnable, else Debian's arj, with the DOS masks expanded here). Any other line
// fails closed: nothing of the file runs and the status is non-zero.
#include <functional>
#include <optional>
#include <string>

#include "arj_command.h"
#include "arj_file_list.h"
#include "process_time_limit.h"

namespace os {

class System;

// Status of a batch file holding a line the interpreter does not run, or naming an archiver
// that cannot be started (the command interpreter's own "not recognised" status).
inline constexpr int kBatchCommandNotFound = 9009;

// Where and how a batch file runs.
struct BatchEnvironment {
    std::string workDir;  // host folder the batch runs in (the launcher's current directory)
    // The system's own path of an archive ("TRANBOFF.ARJ", "E:\SISTEMA\TRANBOFF.ARJ") to a
    // host path; throws for a path no drive holds.
    std::function<std::string(const std::string&)> hostPath;
    std::function<void()> pump;                     // called while a child process runs
    std::string fallbackArchiver = "/usr/bin/arj";  // when the installation has no runnable ARJ.EXE
    // Each archiver run may take this long for the bytes it works through (the archive to
    // extract, the files to add), then it is ended and its line fails.
    ProcessTimeLimit timeLimit;
    // When set, an archive to extract may hold only what this selection would have taken: one
    // holding anything else is refused whole, before anything of it is written.
    std::optional<ArjSelection> extractOnly;
};

// Returns the batch file's exit status, or -1 when it could not be read. `batchPath` is the
// system's own name of the file ("COPIBOFF.BAT", resolved against the current directory) or a
// host path of an existing file. The batch runs in the current directory, its archiver runs
// under the system's time limit.
int runBatch(const System& system, const std::string& batchPath,
             const std::function<void()>& pump = {},
             const std::optional<ArjSelection>& extractOnly = std::nullopt);

// The archiver command of one batch line ("@ARJ a -y ..."), read as the interpreter reads it
// when it runs the line; nullopt for a line that is no ARJ line it runs.
std::optional<ArjCommand> parseArjLine(const std::string& line);

// Runs the text of a batch file (CRLF or LF line ends). The status: the number of the EXIT
// line that ended it, else the status of the last ARJ line (0 when none ran).
int runBatchText(const std::string& text, const BatchEnvironment& env);

}  // namespace os

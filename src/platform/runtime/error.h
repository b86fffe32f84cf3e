#pragma once
// A described run-time error, as the engine and the operations hand it to the error handler,
// and the one exception type that ends the program (unwinds to main, which runs the exit-time
// procedure before the process ends).
#include <stdexcept>
#include <string>

namespace rt {

enum class Severity { None, Warning, Error, Catastrophic };

// Well-known general codes of the run-time (the numbers users see in Error.log).
namespace gencode {
constexpr int kOpen = 2005;    // "Open error"
constexpr int kCreate = 2006;  // "Create error"
constexpr int kWrite = 2007;   // "Write error"
constexpr int kRead = 2008;    // "Read error"
constexpr int kCorruption = 2009;  // "Corruption detected"
constexpr int kLock = 2010;        // "Lock error"
constexpr int kDataWidth = 1001;   // "Data width error" (number too wide for its field)
constexpr int kArgument = 1003;    // "Argument error"
constexpr int kNoTable = 1004;     // "Work area not in use"
}  // namespace gencode

struct Error {
    Severity severity = Severity::Error;
    std::string subsystem = "LAUNCHER";  // "DBFCDX", "TERM", "FiveWin", ...
    int genCode = 0;
    int subCode = 0;
    std::string description;
    std::string operation;
    std::string fileName;
    int osCode = 0;  // errno of the failing call, 0 when none
    bool canRetry = false;
    bool canDefault = false;

    std::string summary() const;  // one line: subsystem/subcode description: operation fileName
};

enum class ErrorAction { Retry, Default };

// Thrown to end the program: the Quit of the error dialog and every "end the program" of an
// operation. Only main catches it.
class ProgramExit : public std::runtime_error {
public:
    explicit ProgramExit(const std::string& why = "program end") : std::runtime_error(why) {}
};

}  // namespace rt

#pragma once
// A validation report of the accounting export (c:\erros1.txt, c:\erros2.txt): created anew
// when its step begins, one line per problem, shown in the text viewer when the step found
// any. A report that cannot be created loses its lines; the checks decide the same without it.
#include <cstdio>
#include <string>
#include <string_view>

struct Context;
namespace os {
class System;
}

namespace accounting {

class ValidationReport {
  public:
    ValidationReport(const os::System& os, std::string systemPath);
    ~ValidationReport();
    ValidationReport(const ValidationReport&) = delete;
    ValidationReport& operator=(const ValidationReport&) = delete;

    // The line's bytes as given (code page 1252), then CR LF.
    void line(std::string_view bytes);
    void close();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

// Starts "notepad.exe <path>" (the configured text viewer) and waits until it ends, keeping the
// windows painted. A viewer that does not start ends the wait at once.
void showReport(Context& ctx, const std::string& path);

// The end of an export whose data failed its checks: the stop box "O arquivo de exportação não
// foi gerado corretamente.", then the program ends (rt::ProgramExit: main runs the exit-time
// procedure).
[[noreturn]] void endProgramAfterFailedExport(Context& ctx);

}  // namespace accounting

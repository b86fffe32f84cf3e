#pragma once
// The run-time error handler: writes the report Error.log into the current directory, shows
// the error dialog through the Ui and answers Retry or Default. Quit (or any answer the error
// does not allow) throws rt::ProgramExit. Errors that allow neither Retry nor Default always end
// the program.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "error.h"

namespace rt {

class Ui;

// Thrown by a quiet handler for an error that allows no Default: it ends the protected step
// that made the handler quiet, never the program.
class StepFailed : public std::runtime_error {
public:
    explicit StepFailed(const std::string& why) : std::runtime_error(why) {}
};

class ErrorHandler {
public:
    explicit ErrorHandler(Ui& ui) : ui_(&ui) {}
    virtual ~ErrorHandler() = default;

    // Reports the error; returns Retry or Default, or throws ProgramExit.
    virtual ErrorAction raise(const Error& error);

    // Convenience for the common retry loop: runs `attempt` until it returns true or the user
    // answers Default (returns false). `error` is built for each failure.
    bool retryLoop(const std::function<bool()>& attempt, const std::function<Error()>& error);

    // Lines that describe the program's state for the report (open tables and the like).
    void setStateReporter(std::function<std::string()> reporter) { reporter_ = std::move(reporter); }
    // Opens a report in the text viewer, given its name in the current directory; the error
    // dialog offers it once the report is written.
    void setReportViewer(std::function<void(const std::string&)> viewer) {
        viewer_ = std::move(viewer);
    }
    static constexpr const char* kReportName = "Error.log";

    // Turns the file name of every error into the name the user knows (drive letter,
    // backslashes) before the report is written and the dialog shown. The table engine installs
    // the stand-in's os::System::userFileName for as long as it works with this handler; unset,
    // names pass as they are. Returns the namer it replaces.
    using FileNamer = std::function<std::string(const std::string&)>;
    FileNamer setFileNamer(FileNamer namer) {
        std::swap(namer, namer_);
        return namer;
    }

    // A protected step (the backups' open, lock and copy of one table) ends silently on any
    // failure. While a QuietScope lives, raise() writes no report and shows nothing: it answers
    // Default where the error allows it and throws StepFailed otherwise. Scopes nest.
    class QuietScope {
    public:
        explicit QuietScope(ErrorHandler& handler) : handler_(handler) { ++handler_.quiet_; }
        ~QuietScope() { --handler_.quiet_; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

    private:
        ErrorHandler& handler_;
    };
    bool quiet() const { return quiet_ > 0; }
    // Every error raised so far, quiet or not: a caller compares it before and after a step to
    // learn whether the step met an error that was answered with Default.
    unsigned long raisedCount() const { return raised_; }

protected:
    // Error.log in the current directory; false (and nothing said) when it cannot be written.
    bool writeReport(const Error& error) const;

private:
    ErrorAction handle(const Error& error);  // raise() once the file is named

    Ui* ui_;
    std::function<std::string()> reporter_;
    std::function<void(const std::string&)> viewer_;
    FileNamer namer_;
    int quiet_ = 0;
    unsigned long raised_ = 0;
};

}  // namespace rt

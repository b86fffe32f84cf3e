#pragma once
// The run-time error handler: writes the report Error.log into the current directory, shows
// the error dialog through the Ui and answers Retry or Default. Quit (or any answer the error
// does not allow) throws rt::ProgramExit. Errors that allow neither Retry nor Default always end
// the program.
#include <functional>
#include <string>

#include "error.h"

namespace rt {

class Ui;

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

protected:
    void writeReport(const Error& error) const;  // Error.log in the current directory; silent on failure

private:
    Ui* ui_;
    std::function<std::string()> reporter_;
};

}  // namespace rt

#include "error_handler.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include "clock.h"
#include "ui.h"

namespace rt {

std::string Error::summary() const {
    std::string s = subsystem + "/" + std::to_string(subCode) + "  " + description;
    if (!operation.empty()) s += ": " + operation;
    if (!fileName.empty()) s += " (" + fileName + ")";
    return s;
}

bool ErrorHandler::writeReport(const Error& e) const {
    // The report goes to the current directory, as users and support expect to find it there.
    std::ofstream out(kReportName, std::ios::app | std::ios::binary);
    if (!out) return false;
    std::time_t now = clock().now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", &tm);
    out << "Application\r\n===========\r\n";
    out << "Error occurred at: " << stamp << "\r\n";
    out << "   Error description: Error " << e.subsystem << "/" << e.subCode << "  "
        << e.description << (e.operation.empty() ? "" : ": " + e.operation) << "\r\n";
    if (e.genCode) out << "   General code: " << e.genCode << "\r\n";
    if (!e.fileName.empty()) out << "   File name: " << e.fileName << "\r\n";
    if (e.osCode) out << "   OS code: " << e.osCode << "\r\n";
    if (reporter_) {
        // The state lines are a help, never a reason to lose the report itself.
        try {
            out << reporter_();
        } catch (...) {
        }
    }
    out << "\r\n";
    out.close();
    return !out.fail();
}

ErrorAction ErrorHandler::raise(const Error& error) {
    if (namer_ && !error.fileName.empty()) {
        Error named = error;
        named.fileName = namer_(error.fileName);
        return handle(named);
    }
    return handle(error);
}

ErrorAction ErrorHandler::handle(const Error& error) {
    ++raised_;
    if (quiet_ > 0) {
        if (error.canDefault) return ErrorAction::Default;
        throw StepFailed(error.summary());
    }
    const bool written = writeReport(error);
    // The report is offered only once it is there to be read.
    const Ui::ErrorChoice choice =
        written && viewer_
            ? ui_->errorDialogWithReport(error, [this] { viewer_(kReportName); })
            : ui_->errorDialog(error);
    if (choice == Ui::ErrorChoice::Retry && error.canRetry) return ErrorAction::Retry;
    if (choice == Ui::ErrorChoice::Default && error.canDefault) return ErrorAction::Default;
    throw ProgramExit("Quit no diálogo de erro: " + error.summary());
}

bool ErrorHandler::retryLoop(const std::function<bool()>& attempt,
                             const std::function<Error()>& error) {
    for (;;) {
        if (attempt()) return true;
        if (raise(error()) == ErrorAction::Default) return false;
    }
}

}  // namespace rt

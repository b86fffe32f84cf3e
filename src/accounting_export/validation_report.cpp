#include "accounting_export/validation_report.h"

#include <stdexcept>

#include "accounting_export/report_texts.h"
#include "platform/context/context.h"

namespace accounting {

ValidationReport::ValidationReport(const os::System& os, std::string systemPath)
    : path_(std::move(systemPath)) {
    try {
        file_ = std::fopen(os.hostPath(path_).c_str(), "wb");
    } catch (const std::invalid_argument&) {
        file_ = nullptr;  // no drive C in the drive table: nowhere to write
    }
}

ValidationReport::~ValidationReport() {
    close();
}

void ValidationReport::line(std::string_view bytes) {
    if (!file_) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
}

void ValidationReport::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void showReport(Context& ctx, const std::string& path) {
    ctx.os.runAndWait("notepad.exe " + path, [&ctx] { ctx.ui.processEvents(); });
}

void endProgramAfterFailedExport(Context& ctx) {
    ctx.ui.msgStop(std::string(report_text::kStopText), std::string(report_text::kStopTitle));
    throw rt::ProgramExit("accounting export: validation failed");
}

}  // namespace accounting

#include "installation_files.h"

#include <stdexcept>

#include "platform/context/context.h"

namespace launcher {

bool present(const os::System& os, const std::string& path) {
    try {
        return os.fileExists(path);
    } catch (const std::invalid_argument&) {
        return false;  // "..\" of a drive's root folder: nothing is there
    }
}

bool copyOrReport(Context& ctx, const std::string& from, const std::string& to) {
    bool busy = false;
    const bool copied = ctx.errors.retryLoop(
        [&] {
            const os::CopyResult r = ctx.os.copyFile(from, to);
            busy = r == os::CopyResult::Busy;
            return r != os::CopyResult::Failed;
        },
        [&] {
            rt::Error e;
            e.subsystem = "BASE";
            e.genCode = rt::gencode::kCreate;
            e.subCode = 2012;
            e.description = "Create error";
            e.operation = "COPY FILE " + from;
            e.fileName = to;
            e.canRetry = true;
            e.canDefault = true;
            return e;
        });
    return copied && !busy;
}

}  // namespace launcher

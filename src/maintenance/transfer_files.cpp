#include "transfer_files.h"

#include <chrono>
#include <fstream>

#include "platform/context/context.h"
#include "platform/os/batch_runner.h"
#include "platform/runtime/clock.h"

namespace maintenance {

namespace {

constexpr int kDeleteAttempts = 5;
constexpr std::chrono::milliseconds kDeletePause{200};

bool replaceContent(Context& ctx, const std::string& name, const std::string& content) {
    std::string host;
    try {
        host = ctx.os.hostPath(name);
    } catch (const std::exception&) {
        return false;
    }
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

os::ArjSelection generatedFiles() {
    // Read by the same parser that runs the line.
    return os::parseArjLine(kGenerateLine).value().selection;
}

bool createEmptyBatch(Context& ctx, const std::string& name) {
    return replaceContent(ctx, name, "");
}

bool writeBatch(Context& ctx, const std::string& name, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& line : lines) content += line + "\r\n";
    return replaceContent(ctx, name, content);
}

bool deleteWithRetries(Context& ctx, const std::string& path) {
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        ctx.os.deleteFile(path);
        if (!ctx.os.fileExists(path)) return true;
        rt::sleeper().sleep(kDeletePause);
    }
    return false;
}

}  // namespace maintenance

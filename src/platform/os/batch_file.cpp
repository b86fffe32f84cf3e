// runBatch: reads a batch file named as the system names it and runs it in the current
// directory (kept apart from the interpreter so that it alone needs the path mapping).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "batch_runner.h"
#include "system.h"

namespace os {

namespace fs = std::filesystem;

int runBatch(const System& system, const std::string& batchPath,
             const std::function<void()>& pump, const std::optional<ArjSelection>& extractOnly) {
    std::string host;
    try {
        host = system.hostPath(batchPath);
    } catch (const std::exception&) {
    }
    std::error_code ec;
    if ((host.empty() || !fs::is_regular_file(host, ec)) && !batchPath.empty() &&
        batchPath.front() == '/')
        host = batchPath;
    std::ifstream in(host, std::ios::binary);
    if (host.empty() || !in) return -1;
    std::stringstream text;
    text << in.rdbuf();

    BatchEnvironment env;
    env.workDir = system.hostCurrentDir();
    env.hostPath = [&system](const std::string& p) { return system.hostPath(p); };
    env.pump = pump;
    env.timeLimit = system.archiverTimeLimit();
    env.extractOnly = extractOnly;
    return runBatchText(text.str(), env);
}

}  // namespace os

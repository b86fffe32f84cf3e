#include "arj_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "../runtime/ascii_case.h"
#include "arj_extract.h"
#include "batch_process.h"
#include "batch_runner.h"

namespace os {

namespace fs = std::filesystem;

namespace {

bool plainMask(const std::string& mask) {
    if (mask.empty() || mask.front() == '!') return false;
    return mask.find_first_of("/\\:") == std::string::npos;
}

// A file this host can start: executable, and not a DOS or Windows program ("MZ").
bool runnableHere(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || access(file.c_str(), X_OK) != 0) return false;
    char magic[2] = {0, 0};
    std::ifstream in(file, std::ios::binary);
    in.read(magic, 2);
    return !(in.gcount() == 2 && magic[0] == 'M' && magic[1] == 'Z');
}

int runWithFallback(const std::string& workDir, const BatchEnvironment& env,
                    const std::function<BatchProcessResult(const std::string&)>& run) {
    std::string archiver = chooseArchiver(workDir, env.fallbackArchiver);
    if (archiver.empty()) return kBatchCommandNotFound;
    BatchProcessResult result = run(archiver);
    if (!result.started && archiver != env.fallbackArchiver && runnableHere(env.fallbackArchiver))
        result = run(env.fallbackArchiver);
    return result.started ? result.status : kBatchCommandNotFound;
}

// The archiver's own temporary files ("ARJTEMP.$00") in `dir`: a killed archiver leaves its
// half-made archive under such a name.
std::set<std::string> archiverTemporaries(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (rt::upperAscii(name).rfind("ARJTEMP.$", 0) == 0) out.insert(name);
    }
    return out;
}

uint64_t totalSize(const std::string& root, const std::vector<std::string>& files) {
    uint64_t total = 0;
    for (const auto& f : files) {
        std::error_code ec;
        const auto size = fs::file_size(fs::path(root) / f, ec);
        if (!ec) total += size;
    }
    return total;
}

// A list file outside the working folder, so that it never lands in the archive.
struct ListFile {
    std::string path;
    ~ListFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

int runAdd(const ArjCommand& command, const BatchEnvironment& env, const std::string& archive) {
    const auto files = selectArjFiles(env.workDir, command.selection, archive);
    ListFile list;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "arjlistXXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) return kBatchCommandNotFound;
    list.path = pattern;
    std::string text;
    for (const auto& f : files) text += f + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) return 5;  // the archiver's own "write error"

    // An archiver that has to be ended must not leave a half-made archive that the next step
    // would take for a whole one: what the run created is removed again.
    std::error_code ec2;
    const bool archiveExisted = fs::exists(fs::symlink_status(archive, ec2));
    const fs::path archiveDir = fs::path(archive).parent_path();
    const auto temporariesBefore = archiverTemporaries(archiveDir);
    const auto limit = env.timeLimit.forBytes(totalSize(env.workDir, files));

    // The list names every file with its path, so the archiver itself must not recurse (it
    // would take same-named files of other folders a second time).
    bool timedOut = false;
    const int status = runWithFallback(env.workDir, env, [&](const std::string& archiver) {
        auto result = runBatchProcess({archiver, "a", "-y", archive, "!" + list.path}, env.workDir,
                                      env.pump, limit);
        timedOut = timedOut || result.timedOut;
        return result;
    });
    if (timedOut) {
        if (!archiveExisted) fs::remove(archive, ec2);
        for (const auto& name : archiverTemporaries(archiveDir))
            if (!temporariesBefore.count(name)) fs::remove(archiveDir / name, ec2);
    }
    return status;
}

}  // namespace

std::optional<ArjCommand> parseArjCommand(const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    ArjCommand cmd;
    const std::string verb = rt::upperAscii(words[0]);
    if (verb == "A")
        cmd.command = 'A';
    else if (verb == "X")
        cmd.command = 'X';
    else
        return std::nullopt;

    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() >= 2 && w[0] == '-') {
            const char sw = rt::upperAscii(w[1]);
            if (w.size() == 2 && sw == 'Y') continue;  // no questions: always so here
            if (w.size() == 2 && sw == 'R') {
                cmd.selection.recurse = true;
                continue;
            }
            if (sw == 'X' && cmd.command == 'A' && plainMask(w.substr(2))) {
                cmd.selection.excludes.push_back(w.substr(2));
                continue;
            }
            return std::nullopt;
        }
        if (cmd.archive.empty()) {
            cmd.archive = w;
            continue;
        }
        if (cmd.command != 'A' || !plainMask(w)) return std::nullopt;
        cmd.selection.masks.push_back(w);
    }
    if (cmd.archive.empty()) return std::nullopt;
    if (cmd.command == 'A' && cmd.selection.masks.empty()) return std::nullopt;
    return cmd;
}

std::string chooseArchiver(const std::string& workDir, const std::string& fallback) {
    std::error_code ec;
    for (fs::directory_iterator it(workDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (rt::upperAscii(it->path().filename().string()) == "ARJ.EXE" && runnableHere(it->path()))
            return it->path().string();
    }
    if (!fallback.empty() && runnableHere(fallback)) return fallback;
    return "";
}

int runArjCommand(const ArjCommand& command, const BatchEnvironment& env) {
    std::string archive;
    try {
        archive = env.hostPath ? env.hostPath(command.archive) : command.archive;
    } catch (const std::exception&) {
        return 6;  // the archiver's own "cannot open archive"
    }
    if (!archive.empty() && archive.front() != '/')
        archive = (fs::path(env.workDir) / archive).string();

    if (command.command == 'A') return runAdd(command, env, archive);
    return runWithFallback(env.workDir, env, [&](const std::string& archiver) {
        return extractInside(archiver, archive, env);
    });
}

}  // namespace os

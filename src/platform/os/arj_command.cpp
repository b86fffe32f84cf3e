#include "arj_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "arj_extract.h"
#include "batch_process.h"
#include "batch_runner.h"

namespace os {

namespace fs = std::filesystem;

namespace {

std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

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

    // The list names every file with its path, so the archiver itself must not recurse (it
    // would take same-named files of other folders a second time).
    return runWithFallback(env.workDir, env, [&](const std::string& archiver) {
        return runBatchProcess({archiver, "a", "-y", archive, "!" + list.path}, env.workDir,
                               env.pump);
    });
}

}  // namespace

std::optional<ArjCommand> parseArjCommand(const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    ArjCommand cmd;
    const std::string verb = upperAscii(words[0]);
    if (verb == "A")
        cmd.command = 'A';
    else if (verb == "X")
        cmd.command = 'X';
    else
        return std::nullopt;

    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() >= 2 && w[0] == '-') {
            const char sw = static_cast<char>(std::toupper(static_cast<unsigned char>(w[1])));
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
        if (upperAscii(it->path().filename().string()) == "ARJ.EXE" && runnableHere(it->path()))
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
        return extractInside(archiver, archive, env.workDir, env.pump);
    });
}

}  // namespace os

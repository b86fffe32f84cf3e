// Program start of the stand-in for Windows: command lines split on blanks and run without a
// shell, bare names found the way the system's program search finds them.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "../runtime/ascii_case.h"
#include "batch_runner.h"
#include "child_process.h"
#include "host_names.h"
#include "system.h"

namespace os {

namespace {

// Words separated by blanks; a double-quoted stretch keeps its blanks (a path with spaces).
std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

bool isRegularFile(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isExecutable(const std::string& host) {
    return isRegularFile(host) && ::access(host.c_str(), X_OK) == 0;
}

bool hasFolderPart(const std::string& name) {
    return name.find_first_of("\\/:") != std::string::npos;
}

std::string baseName(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::vector<std::string> pathFolders() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) folders.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// A host command (the text viewer, the .EXE runner): a path as given, a bare name through
// PATH with its exact case, as a shell would find it.
std::optional<std::string> findHostCommand(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return isExecutable(name) ? std::optional<std::string>(name) : std::nullopt;
    for (const auto& folder : pathFolders()) {
        std::string candidate = hostJoin(folder, name);
        if (isExecutable(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> System::findProgram(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    if (hasFolderPart(name)) {
        try {
            std::string host = hostPath(name);
            if (isRegularFile(host)) return host;
        } catch (const std::invalid_argument&) {
        }
        return std::nullopt;
    }
    std::vector<std::string> folders;
    if (!launcherDir_.empty()) folders.push_back(launcherDir_);
    folders.push_back(hostCurrentDir());
    for (auto& f : pathFolders()) folders.push_back(std::move(f));
    for (const auto& folder : folders) {
        if (auto entry = matchEntry(folder, name)) {
            std::string host = hostJoin(folder, *entry);
            if (isRegularFile(host)) return host;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> System::hostCommand(const std::string& commandLine) const {
    std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty()) return std::nullopt;
    const std::string& program = words[0];
    std::vector<std::string> argv;

    if (rt::equalsIgnoringCase(baseName(program), "notepad.exe")) {
        // The text viewer gets host paths: its arguments are the system's file names.
        std::vector<std::string> viewer = splitCommandLine(textViewer_);
        if (viewer.empty()) return std::nullopt;
        auto found = findHostCommand(viewer[0]);
        if (!found) return std::nullopt;
        viewer[0] = *found;
        for (size_t i = 1; i < words.size(); ++i) {
            try {
                viewer.push_back(hostPath(words[i]));
            } catch (const std::invalid_argument&) {
                viewer.push_back(words[i]);
            }
        }
        return viewer;
    }

    // Batch files are read by the batch interpreter, never executed by the host.
    if (rt::endsWithIgnoringCase(program, ".BAT")) return std::nullopt;
    auto host = findProgram(program);
    if (!host) return std::nullopt;
    if (isExecutable(*host)) {
        argv.push_back(*host);
    } else if (rt::endsWithIgnoringCase(*host, ".EXE")) {
        argv = splitCommandLine(exeRunner_);
        if (argv.empty()) return std::nullopt;  // no runner configured
        auto runner = findHostCommand(argv[0]);
        if (!runner) return std::nullopt;
        argv[0] = *runner;
        argv.push_back(*host);
    } else {
        return std::nullopt;
    }
    argv.insert(argv.end(), words.begin() + 1, words.end());
    return argv;
}

bool System::startProgram(const std::string& commandLine) const {
    auto argv = hostCommand(commandLine);
    return argv && spawnDetached(*argv);
}

int System::runAndWait(const std::string& commandLine, const std::function<void()>& pump) const {
    std::vector<std::string> words = splitCommandLine(commandLine);
    if (!words.empty() && rt::endsWithIgnoringCase(words[0], ".BAT")) {
        auto host = findProgram(words[0]);
        if (!host) return -1;
        auto path = systemPath(*host);
        if (!path) return -1;
        return runBatch(*this, *path, pump);
    }

    auto argv = hostCommand(commandLine);
    if (!argv) return -1;
    pid_t pid = spawnChild(*argv);
    if (pid < 0) return -1;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            continue;
        }
        if (done < 0 && errno != EINTR) return -1;
        if (pump) {
            try {
                pump();
            } catch (...) {
                // The caller is unwinding (the program is ending): leave the child running,
                // but let a thread collect its end so that no zombie stays behind.
                std::thread([pid] {
                    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                    }
                }).detach();
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace os

// Paths and the current directory of the stand-in for Windows: the system's own names (drive
// letters, backslashes, any letter case) turned into host paths and back.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "../runtime/ascii_case.h"
#include "host_names.h"
#include "system.h"

namespace os {

namespace {

std::vector<std::string> splitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

std::string joinHost(const std::string& root, const std::vector<std::string>& parts) {
    std::string out = root == "/" ? std::string() : root;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

}  // namespace

System::System(DriveTable drives, rt::NetworkError& netErr)
    : drives_(std::move(drives)), netErr_(netErr), textViewer_("xdg-open") {
    // The program search starts in the folder of the launcher's own program file.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) launcherDir_ = self.parent_path().string();
}

std::string System::hostCurrentDir() const {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    return ec ? std::string() : cwd;  // empty: the directory was removed under us
}

std::string System::hostPath(const std::string& path) const {
    const std::string cwd = hostCurrentDir();
    const Drive* current = drives_.driveOf(cwd);
    auto relativeToRoot = [&](const Drive& d) {
        return splitComponents(d.hostRoot == "/" ? cwd : cwd.substr(d.hostRoot.size()));
    };

    const Drive* drive = current;
    std::vector<std::string> base;
    std::string rest = path;
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
        drive = drives_.find(path[0]);
        if (!drive)
            throw std::invalid_argument("drive " + std::string(1, rt::upperAscii(path[0])) +
                                        ": is not in the drive table");
        rest = path.substr(2);
        // "C:NAME" is relative to the drive's current folder: the current directory on the
        // current drive, the root on any other.
        bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
        if (!absolute && current && drive->letter == current->letter) base = relativeToRoot(*drive);
    } else {
        // Without a known current directory a relative name must not fall back on "/".
        if (!current) throw std::invalid_argument("the current directory is unknown");
        bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
        if (!absolute) base = relativeToRoot(*current);
    }

    // Components of the current directory are taken as they are; the path's own are matched
    // against what exists, and once one is missing the rest are kept as given.
    std::vector<std::string> own = splitComponents(rest);
    // As on Windows, blanks and dots that end the last name do not count ("ARQ.DBF  ").
    if (!own.empty() && !rest.empty() && rest.back() != '\\' && rest.back() != '/' &&
        own.back() != "." && own.back() != "..") {
        std::string& last = own.back();
        size_t keep = last.find_last_not_of(". ");
        if (keep == std::string::npos)
            own.pop_back();
        else
            last.erase(keep + 1);
    }
    std::vector<std::string> parts = std::move(base);
    bool lookUp = true;
    for (auto& comp : own) {
        // A colon only ever follows the drive letter: " :\X" (a blank for a letter) names no
        // file, it is not a folder " :" below the current one.
        if (comp.find(':') != std::string::npos)
            throw std::invalid_argument("not a valid name: " + path);
        if (comp == ".") continue;
        if (comp == "..") {
            if (parts.empty())
                throw std::invalid_argument("path climbs above its drive's folder: " + path);
            parts.pop_back();
            lookUp = true;
            continue;
        }
        if (lookUp) {
            auto match = matchEntry(joinHost(drive->hostRoot, parts), comp);
            if (match)
                comp = *match;
            else
                lookUp = false;
        }
        parts.push_back(std::move(comp));
    }
    return joinHost(drive->hostRoot, parts);
}

std::optional<std::string> System::systemPath(const std::string& hostPath) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(hostPath);
    if (p.is_relative()) p = fs::path(hostCurrentDir()) / p;
    fs::path resolved = fs::weakly_canonical(p, ec);
    if (ec) resolved = p.lexically_normal();
    std::string s = resolved.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    const Drive* drive = drives_.driveOf(s);
    if (!drive) return std::nullopt;
    std::string rest = drive->hostRoot == "/" ? s.substr(1) : s.substr(drive->hostRoot.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    for (char& c : rest)
        if (c == '/') c = '\\';
    return std::string(1, drive->letter) + ":\\" + rest;
}

std::string System::userFileName(const std::string& name) const {
    // The system's own names are written with backslashes: one that starts with '/' is a host
    // path, which the root drive holds when no other drive does.
    if (name.empty() || name[0] != '/') return name;
    return systemPath(name).value_or(name);
}

char System::currentDrive() const {
    const Drive* d = drives_.driveOf(hostCurrentDir());
    return d ? d->letter : drives_.rootLetter();
}

std::string System::currentDirNoDrive() const {
    auto full = systemPath(hostCurrentDir());
    return full ? full->substr(3) : std::string();
}

std::string System::currentDirFull() const {
    return std::string(1, currentDrive()) + ":\\" + currentDirNoDrive();
}

bool System::changeDir(const std::string& path) {
    if (path.empty()) return false;
    try {
        return ::chdir(hostPath(path).c_str()) == 0;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace os

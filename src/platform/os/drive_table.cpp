#include "drive_table.h"

#include <filesystem>
#include <stdexcept>

#include "../runtime/ascii_case.h"

namespace os {

namespace {

// An absolute folder without a trailing slash, its existing part resolved so that it compares
// byte for byte with what getcwd() reports.
std::string normalizeRoot(const std::string& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) throw std::invalid_argument("drive folder is empty");
    fs::path p(folder);
    std::error_code ec;
    if (p.is_relative()) p = fs::current_path(ec) / p;
    fs::path resolved = fs::weakly_canonical(p, ec);
    if (ec) resolved = p.lexically_normal();
    std::string s = resolved.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

DriveTable::DriveTable() {
    setRootLetter('Z');
}

void DriveTable::add(Drive drive) {
    if (!isDriveLetter(drive.letter))
        throw std::invalid_argument(std::string("not a drive letter: ") + drive.letter);
    drive.letter = rt::upperAscii(drive.letter);
    drive.hostRoot = normalizeRoot(drive.hostRoot);
    drives_[drive.letter] = std::move(drive);
}

void DriveTable::setRootLetter(char letter) {
    if (!isDriveLetter(letter))
        throw std::invalid_argument(std::string("not a drive letter: ") + letter);
    letter = rt::upperAscii(letter);
    auto old = drives_.find(rootLetter_);
    if (old != drives_.end() && old->second.hostRoot == "/") drives_.erase(old);
    rootLetter_ = letter;
    drives_[letter] = Drive{letter, "/", false};
}

const Drive* DriveTable::find(char letter) const {
    auto it = drives_.find(rt::upperAscii(letter));
    return it == drives_.end() ? nullptr : &it->second;
}

const Drive* DriveTable::driveOf(const std::string& hostPath) const {
    const Drive* best = nullptr;
    for (const auto& [letter, drive] : drives_) {
        const std::string& root = drive.hostRoot;
        bool holds = root == "/"
                         ? !hostPath.empty() && hostPath[0] == '/'
                         : hostPath.compare(0, root.size(), root) == 0 &&
                               (hostPath.size() == root.size() || hostPath[root.size()] == '/');
        if (!holds) continue;
        // The longest folder wins; between equal folders a configured drive beats the root
        // drive, then the lower letter.
        if (!best || root.size() > best->hostRoot.size() ||
            (root.size() == best->hostRoot.size() && best->letter == rootLetter_ &&
             letter != rootLetter_))
            best = &drive;
    }
    return best;
}

}  // namespace os

// Temporary: the os layer's paths are not in this branch yet. Maps "C:\..." to the test's
// drive folder and relative names to the current directory, matching existing names without
// regard to case. Deleted when the os layer is merged.
#include <filesystem>
#include <stdexcept>

#include "dbf_fixture.h"
#include "platform/os/system.h"

namespace os {

void DriveTable::add(Drive drive) {
    drives_[drive.letter] = drive;
}
const Drive* DriveTable::find(char letter) const {
    auto it = drives_.find(char(std::toupper(letter)));
    return it == drives_.end() ? nullptr : &it->second;
}

System::System(DriveTable drives, rt::NetworkError& netErr)
    : drives_(std::move(drives)), netErr_(netErr) {}

std::string System::hostPath(const std::string& path) const {
    namespace fs = std::filesystem;
    std::string rest = path;
    fs::path base = fs::current_path();
    if (rest.size() >= 2 && rest[1] == ':') {
        const Drive* d = drives_.find(rest[0]);
        if (!d) throw std::invalid_argument("drive not in the table");
        base = d->hostRoot;
        rest = rest.substr(2);
    }
    for (char& c : rest)
        if (c == '\\') c = '/';
    fs::path out = base;
    bool lookUp = true;
    for (const auto& part : fs::path(rest)) {
        std::string comp = part.string();
        if (comp.empty() || comp == "/" || comp == ".") continue;
        if (lookUp) {
            bool hit = false;
            std::error_code ec;
            for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
                std::string name = it->path().filename().string();
                if (name.size() == comp.size() &&
                    std::equal(name.begin(), name.end(), comp.begin(), [](char a, char b) {
                        return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
                    })) {
                    comp = name;
                    hit = true;
                    break;
                }
            }
            lookUp = hit;
        }
        out /= comp;
    }
    return out.string();
}

}  // namespace os

namespace os {
bool System::drivePresent(char) const {
    return true;
}
bool System::driveWritable(char) const {
    return true;
}
uint64_t System::driveFreeBytes(char) const {
    return 0;
}
}  // namespace os

#include "system_drive_paths.h"

#include <stdexcept>

#include "platform/os/system.h"

namespace launcher {

std::vector<DrivePlace> SystemDrivePaths::drives() const {
    std::vector<DrivePlace> places;
    for (const auto& [letter, drive] : system_.drives().drives())
        if (system_.drivePresent(letter)) places.push_back({letter, drive.hostRoot});
    return places;
}

std::optional<std::string> SystemDrivePaths::systemPath(const std::string& hostPath) const {
    return system_.systemPath(hostPath);
}

std::optional<std::string> SystemDrivePaths::hostPath(const std::string& systemPath) const {
    try {
        return system_.hostPath(systemPath);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace launcher

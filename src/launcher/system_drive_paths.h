#pragma once
// The choosers' view of the stand-in for Windows (DrivePathsPort) answered by the os layer
// itself: its drive table, its drive check and its path mapping, so that a chooser and the
// operations always agree on what a drive letter means.
#include "drive_paths_port.h"

namespace os {
class System;
}

namespace launcher {

class SystemDrivePaths : public DrivePathsPort {
  public:
    explicit SystemDrivePaths(const os::System& system) : system_(system) {}

    std::vector<DrivePlace> drives() const override;
    std::optional<std::string> systemPath(const std::string& hostPath) const override;
    std::optional<std::string> hostPath(const std::string& systemPath) const override;

  private:
    const os::System& system_;
};

}  // namespace launcher

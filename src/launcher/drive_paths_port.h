#pragma once
// What the file choosers need of the stand-in for Windows, kept free of it so that the GUI needs
// of the launcher only its ports: the drives present with their letters, and the way between
// the system's own spelling of a path ("E:\COPIAS") and the host's. Paths are UTF-8.
#include <optional>
#include <string>
#include <vector>

namespace launcher {

struct DrivePlace {
    char letter = 0;         // 'A'..'Z'
    std::string hostFolder;  // the host folder the letter stands for
};

class DrivePathsPort {
  public:
    virtual ~DrivePathsPort() = default;

    // The drives of the workstation that are present, in letter order.
    virtual std::vector<DrivePlace> drives() const = 0;
    // "E:\COPIAS" for a host path that a drive holds; nothing otherwise.
    virtual std::optional<std::string> systemPath(const std::string& hostPath) const = 0;
    // The host path of a drive-qualified system path ("e:\copias", any letter case); nothing
    // for a name the stand-in refuses (a letter not in the drive table, a misplaced colon).
    virtual std::optional<std::string> hostPath(const std::string& systemPath) const = 0;
};

}  // namespace launcher

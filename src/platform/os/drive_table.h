#pragma once
// The stand-in for Windows drive letters: each letter maps to a host folder, optionally marked
// removable. Loaded from launcher.conf's [drives] section; by default C: is a folder in the
// user's own data area (created when missing) and the root drive covers the rest of the file
// system.
#include <map>
#include <optional>
#include <string>

namespace rt {
class Config;
}

namespace os {

// A letter that can name a drive: A-Z in either case.
inline bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Drive {
    char letter = 0;         // 'A'..'Z'
    std::string hostRoot;    // absolute host folder, no trailing slash ("/" for the root drive)
    bool removable = false;  // present only while its folder is a mount point
};

class DriveTable {
  public:
    // Holds only the root drive (Z: mapped to "/") until drives are added.
    DriveTable();

    // [drives] lines: C=/srv/estacao/c, E=/media/pen,removable; root=Z (the root drive's
    // letter, default Z). Missing C: defaults to $XDG_DATA_HOME/launcher/c (created). A bad
    // line throws rt::ConfigError naming the file and the line.
    static DriveTable fromConfig(const rt::Config& config);

    // Adds or replaces the drive of `drive.letter` (a-z taken as A-Z). The folder is made
    // absolute and its existing part resolved (symbolic links), so that it compares with the
    // current directory the system reports. Throws std::invalid_argument for a non-letter.
    void add(Drive drive);
    void setRootLetter(char letter);  // the drive whose folder is "/"
    char rootLetter() const { return rootLetter_; }
    const Drive* find(char letter) const;  // case-insensitive; nullptr when not in the table
    // The drive whose folder holds `hostPath` (longest prefix).
    const Drive* driveOf(const std::string& hostPath) const;
    const std::map<char, Drive>& drives() const { return drives_; }

  private:
    std::map<char, Drive> drives_;
    char rootLetter_ = 'Z';
};

}  // namespace os

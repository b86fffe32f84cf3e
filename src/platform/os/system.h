#pragma once
// The stand-in for Windows: the system's own paths (".\BIL\CADEMP.DBF", "C:\BACKUPVD",
// "\home\sistema") mapped to host paths, file and folder operations, drive checks, the current
// directory and program start. Paths given to these calls are always the system's own form;
// hostPath() is the only way to a host path. The queries below answer "not present" / false /
// Failed for a path that hostPath() refuses, so a bad name never ends the program.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "drive_table.h"
#include "process_time_limit.h"

namespace rt {
struct NetworkError;
class ErrorHandler;
class Config;
}  // namespace rt

namespace os {

struct FileTime {
    std::time_t modified = 0;  // last write, seconds since the epoch (local time when shown)
};

enum class CopyResult { Ok, Busy, Failed };  // Busy: source held elsewhere (network flag set)

class System {
  public:
    System(DriveTable drives, rt::NetworkError& netErr);
    virtual ~System() = default;

    // --- paths ---------------------------------------------------------------------------
    // Backslashes to slashes, drive letter through the table, relative names against the
    // current directory ("C:NAME": the current directory on the current drive, the root on
    // another), each existing component matched without regard to case (a new name is kept as
    // given), blanks and dots ending the last name dropped as Windows drops them. Throws
    // std::invalid_argument for a letter not in the table, a colon anywhere but after the
    // letter (" :\X") or a path that climbs above its drive's folder.
    std::string hostPath(const std::string& path) const;
    // The system's own form of a host path ("C:\BACKUPVD"), when a drive holds it.
    std::optional<std::string> systemPath(const std::string& hostPath) const;
    // How a file is named to the user in errors, boxes and Error.log: as the program spells it.
    // A host path (it starts with '/') becomes its full system path, drive letter and
    // backslashes ("C:\KORVALIS\CADNFS.DBF"); a name in the system's own form (".\BIL\CADEMP.DBF",
    // "C:\BACKUPVD") is already spelled so and stays as it is.
    std::string userFileName(const std::string& name) const;

    char currentDrive() const;                // letter of the drive holding the current directory
    std::string currentDirNoDrive() const;    // "home\sistema": no letter, no leading/trailing '\'
    std::string currentDirFull() const;       // "Z:\home\sistema"
    bool changeDir(const std::string& path);  // true on success
    std::string hostCurrentDir() const;

    // --- files and folders ---------------------------------------------------------------
    // A file, not a folder; "" and a name ending in '\' are never present.
    bool fileExists(const std::string& path) const;
    std::optional<int64_t> fileSize(const std::string& path) const;
    std::optional<FileTime> fileTime(const std::string& path) const;
    bool setFileTime(const std::string& path, FileTime time) const;
    // Copies bytes, times and permission bits; replaces the target only once the copy is whole
    // (a failure leaves the old target). A source held exclusively by another open, or denied:
    // Busy and the network-error flag set. Other failures: Failed (callers report them).
    CopyResult copyFile(const std::string& from, const std::string& to) const;
    bool deleteFile(const std::string& path) const;  // callers may ignore the result
    bool renameFile(const std::string& from, const std::string& to) const;  // never replaces
    bool dirExists(const std::string& path) const;
    bool makeDir(const std::string& path) const;  // one level
    // Files matching a DOS mask ("*.DBF", "TEMP????.DBF") without regard to case, in the
    // order the listing returns them; names only. Hidden files (dot names) are left out.
    std::vector<std::string> listFiles(const std::string& directory, const std::string& mask) const;
    static bool maskMatches(const std::string& mask, const std::string& name);  // case-insensitive

    // --- drive checks (a blank or non-letter stands for the current drive) ---------------
    virtual bool drivePresent(char letter) const;
    // Creates and deletes "wwxxyyzz.xyz" in the drive's current folder (the current directory
    // on the current drive, the root on another); the current drive and folder are unchanged
    // afterwards.
    virtual bool driveWritable(char letter) const;
    virtual uint64_t driveFreeBytes(char letter) const;  // 0 when not present

    // --- programs ------------------------------------------------------------------------
    // Starts the command line without waiting (detached, current directory inherited, no
    // shell: words split on blanks, double quotes keep blanks). A bare name is looked for in
    // the launcher's own folder, the current directory, then PATH, without regard to case; a
    // name with a folder is a system path. An executable file runs directly, another .EXE
    // through the runner; "notepad.exe" is the text viewer. The result is not looked at by
    // callers; false when nothing ran (a .BAT never starts here).
    bool startProgram(const std::string& commandLine) const;
    // Starts and waits, calling `pump` every few milliseconds so windows keep painting.
    // Returns the exit code (128 + n for a program ended by signal n), or -1 when it did not
    // start. ".BAT" files go to runBatch() with their full system path. When `pump` throws,
    // the wait is given up and the exception passes on; the program runs on.
    int runAndWait(const std::string& commandLine, const std::function<void()>& pump = {}) const;

    const DriveTable& drives() const { return drives_; }
    // First folder of the program search; by default the folder of the running program file.
    void setLauncherDir(const std::string& hostDir) { launcherDir_ = hostDir; }
    // Runner for .EXE files that are not runnable here (empty: run directly); text viewer for
    // notepad.exe. Both are host command lines (words split on blanks, found through PATH);
    // the program or file follows as the last argument.
    void setExeRunner(const std::string& runner) { exeRunner_ = runner; }
    void setTextViewer(const std::string& viewer) { textViewer_ = viewer; }
    // Reads [programs] viewer= and exe_runner= of launcher.conf (the viewer defaults to
    // xdg-open).
    void configure(const rt::Config& config);
    // How long the archiver of a batch file may run (tests shorten it).
    void setArchiverTimeLimit(ProcessTimeLimit limit) { archiverTimeLimit_ = limit; }
    const ProcessTimeLimit& archiverTimeLimit() const { return archiverTimeLimit_; }

  private:
    // The host argument vector for a command line, or nothing when no program would run.
    std::optional<std::vector<std::string>> hostCommand(const std::string& commandLine) const;
    std::optional<std::string> findProgram(const std::string& name) const;

    DriveTable drives_;
    rt::NetworkError& netErr_;
    std::string launcherDir_;
    std::string exeRunner_;
    std::string textViewer_;
    ProcessTimeLimit archiverTimeLimit_;
};

}  // namespace os

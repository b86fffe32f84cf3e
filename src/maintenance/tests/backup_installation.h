#pragma once
// A real installation for the backup tests: a temporary folder with module data directories
// holding tables made by the engine, a drive C of its own, a Context over the real os layer and
// engine with a scripted Ui, and the means to check copies with an independent reader and to
// hold tables from a second process.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/context/context.h"
#include "support/fake_ui.h"

namespace backup_testing {

struct Row {
    int id = 0;
    std::string name;
    std::string memo;  // ignored for tables without memo field
    bool deleted = false;
};

// Rows with memos of growing size (some span many memo blocks), every third one deleted.
std::vector<Row> sampleRows(int count, const std::string& prefix);

class Installation {
  public:
    // `cDrive`: host folder of drive C; empty: a fresh folder beside the installation;
    // "-": no drive C in the drive table.
    explicit Installation(const std::string& cDrive = "");
    ~Installation();

    // Makes `dir\name` (dir created when missing) with the engine: ID N(6), NAME C(20) and,
    // when `memo`, NOTE M.
    void makeTable(const std::string& dir, const std::string& name, const std::vector<Row>& rows,
                   bool memo = true);
    // Writes a file of raw bytes (damaged tables, stamps, markers) relative to the installation.
    void writeFile(const std::string& relative, const std::string& bytes);
    // Sets a file's modification time to `daysAgo` days before now.
    static void age(const std::string& hostPath, int daysAgo);

    std::string host(const std::string& relative) const { return inst + "/" + relative; }
    std::string cHost(const std::string& relative) const { return cDrive + "/" + relative; }
    // Files in a host folder (names only, sorted); empty when it is no folder.
    static std::vector<std::string> listHost(const std::string& hostDir);
    static bool isDir(const std::string& hostPath);
    static bool isFile(const std::string& hostPath);
    static std::string readHost(const std::string& hostPath);

    std::string root;    // temporary folder holding everything
    std::string inst;    // installation directory (current directory of the run)
    std::string cDrive;  // host folder of drive C
    std::string media;   // a folder for the manual backup's chooser

    testing_support::FakeUi ui;
    rt::ErrorHandler errors{ui};
    rt::MemVars vars;
    rt::NetworkError netErr;
    rt::Config config;
    std::unique_ptr<os::System> system;
    std::unique_ptr<dbf::WorkAreas> db;
    std::unique_ptr<Context> ctx;

  private:
    std::string previousCwd_;
};

// What an independent reader (python3-dbfread) finds in a table: one line "id|name|memo" per
// live record in record order, then "deleted N". Memos are left out with `memo` false.
std::string readWithDbfread(const std::string& hostPath, bool memo = true);
// The text readWithDbfread gives for a copy of `rows`: the live rows, no deleted record.
std::string expectedCopy(const std::vector<Row>& rows, bool memo = true);

// A second process holding a table the way a module program on another workstation does.
class Holder {
  public:
    enum class Mode {
        Exclusive,   // opened for exclusive use (share-mode lock)
        RecordLock,  // opened shared, record 1 locked at the FoxPro offset
        FileLock,    // opened shared, the whole table locked
    };
    Holder(const std::string& hostPath, Mode mode);  // returns once the child holds it
    ~Holder();                                       // lets go and reaps the child
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool holding() const { return holding_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;  // write end: closing it tells the child to let go
    bool holding_ = false;
};

}  // namespace backup_testing

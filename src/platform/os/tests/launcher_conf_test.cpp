// The [drives] and [programs] sections of launcher.conf.
#include <stdexcept>

#include "os_fixture.h"
#include "platform/runtime/config.h"

namespace os_test {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
  public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old;
        had_ = old != nullptr;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    bool had_ = false;
};

class LauncherConfTest : public OsTest {
  protected:
    os::DriveTable load(const std::string& text) {
        return os::DriveTable::fromConfig(rt::Config::parse(text));
    }
};

TEST_F(LauncherConfTest, DrivesSectionWithDefaultDriveC) {
    EnvGuard xdg("XDG_DATA_HOME", (root_ / "data").c_str());
    fs::create_directories(root_ / "pen");
    auto table = load("[drives]\nD = " + (root_ / "d").string() +
                      "\ne=" + (root_ / "pen").string() + " , Removable\nroot=y\n");
    ASSERT_NE(table.find('C'), nullptr);
    EXPECT_EQ(table.find('C')->hostRoot, (root_ / "data/launcher/c").string());
    EXPECT_TRUE(fs::is_directory(root_ / "data/launcher/c"));  // made on first use
    EXPECT_EQ(table.find('D')->hostRoot, (root_ / "d").string());
    EXPECT_FALSE(table.find('D')->removable);
    EXPECT_EQ(table.find('E')->hostRoot, (root_ / "pen").string());
    EXPECT_TRUE(table.find('E')->removable);
    EXPECT_EQ(table.rootLetter(), 'Y');
    EXPECT_EQ(table.find('Y')->hostRoot, "/");
    EXPECT_EQ(table.find('Z'), nullptr);
}

TEST_F(LauncherConfTest, DefaultDriveCFallsBackOnHome) {
    EnvGuard home("HOME", (root_ / "home").c_str());
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        EnvGuard data("XDG_DATA_HOME", xdg);
        fs::remove_all(root_ / "home");
        auto table = load("");  // no file, no section: the defaults
        EXPECT_EQ(table.find('C')->hostRoot, (root_ / "home/.local/share/launcher/c").string());
        EXPECT_TRUE(fs::is_directory(root_ / "home/.local/share/launcher/c"));
        EXPECT_EQ(table.rootLetter(), 'Z');
    }
}

TEST_F(LauncherConfTest, AConfiguredFolderIsNeverCreated) {
    EnvGuard xdg("XDG_DATA_HOME", (root_ / "data").c_str());
    auto table = load("[drives]\nC=" + (root_ / "estacao/c").string() + "\n");
    EXPECT_FALSE(fs::exists(root_ / "estacao"));
    EXPECT_FALSE(fs::exists(root_ / "data"));  // no default C either
    rt::NetworkError netErr;
    os::System sys(table, netErr);
    EXPECT_FALSE(sys.drivePresent('C'));
    EXPECT_FALSE(sys.dirExists("C:\\"));

    // With C as the root drive there is no default folder to make.
    auto rootC = load("[drives]\nroot=C\n");
    EXPECT_EQ(rootC.find('C')->hostRoot, "/");
    EXPECT_FALSE(fs::exists(root_ / "data"));
}

TEST_F(LauncherConfTest, BadDriveLinesAreClearErrors) {
    EnvGuard xdg("XDG_DATA_HOME", (root_ / "data").c_str());
    for (const char* lines : {"1=/srv/x", "CD=/srv/x", "D=srv/x", "D=", "D=/srv/x,readonly",
                              "root=1", "root=", "root=YZ", "root=Y\nY=/srv/x"}) {
        EXPECT_THROW(load(std::string("[drives]\n") + lines + "\n"), std::invalid_argument)
            << lines;
    }
}

TEST_F(LauncherConfTest, ProgramsSectionSetsViewerAndRunner) {
    const fs::path log = root_ / "log.txt";
    writeRecorder(root_ / "ver.sh", log, 0);
    writeRecorder(root_ / "roda.sh", root_ / "runner.txt", 9);
    writeFile(root_ / "c/PKUNZIP.EXE", "MZ");
    cd(root_ / "c");
    sys_->configure(rt::Config::parse("[Programs]\nviewer=" + (root_ / "ver.sh").string() +
                                      " -r\nexe_runner=" + (root_ / "roda.sh").string() + "\n"));
    EXPECT_EQ(sys_->runAndWait("notepad.exe C:\\ERROS1.TXT"), 0);
    EXPECT_EQ(readFile(log),
              (root_ / "c").string() + "\n-r\n" + (root_ / "c/ERROS1.TXT").string() + "\n");
    EXPECT_EQ(sys_->runAndWait("pkunzip.exe"), 9);

    // Without the keys: the viewer is xdg-open and no runner is set.
    sys_->configure(rt::Config::parse(""));
    EXPECT_EQ(sys_->runAndWait("pkunzip.exe"), -1);
}

}  // namespace
}  // namespace os_test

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
    os::DriveTable load(const std::string& text) { return load(rt::Config::parse(text)); }
    os::DriveTable load(const rt::Config& config) { return os::DriveTable::fromConfig(config); }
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

// Each bad line is reported with the file, its line number and what is wrong with it, so that
// whoever edits the file by hand knows what to fix.
TEST_F(LauncherConfTest, BadDriveLinesAreClearErrors) {
    EnvGuard xdg("XDG_DATA_HOME", (root_ / "data").c_str());
    struct Case {
        const char* lines;
        int line;
        const char* said;
    };
    const Case cases[] = {
        {"1=/srv/x", 3, "[drives] 1: não é uma letra de unidade"},
        {"CD=/srv/x", 3, "[drives] CD: não é uma letra"},
        {"D=srv/x", 3, "[drives] D=srv/x: a pasta precisa ser um caminho absoluto"},
        {"D=", 3, "caminho absoluto"},
        {"D=/srv/x,readonly", 3, "marca desconhecida \"readonly\""},
        {"root=1", 3, "[drives] root=1: a unidade raiz precisa ser uma letra"},
        {"root=", 3, "unidade raiz"},
        {"root=YZ", 3, "unidade raiz"},
        {"root=Y\nE=/srv/e\n\nY=/srv/x", 6, "[drives] Y: esta letra já é a unidade raiz (root=Y)"},
    };
    const fs::path file = root_ / "launcher.conf";
    for (const Case& c : cases) {
        writeFile(file, std::string("; estação 3\n[drives]\n") + c.lines + "\n[mail]\nport=25\n");
        try {
            load(rt::Config::load(file.string()));
            ADD_FAILURE() << c.lines << ": accepted";
        } catch (const rt::ConfigError& e) {
            EXPECT_EQ(e.file(), file.string()) << c.lines;
            EXPECT_EQ(e.line(), c.line) << c.lines;
            EXPECT_NE(e.problem().find(c.said), std::string::npos) << e.what();
            EXPECT_EQ(
                std::string(e.what()).rfind("Erro no arquivo de configuração " + file.string() +
                                                ", linha " + std::to_string(c.line) + ": ",
                                            0),
                0u)
                << e.what();
        }
    }
    // Read from text rather than a file, the message names launcher.conf.
    try {
        load("[drives]\nD=x\n");
        ADD_FAILURE() << "accepted";
    } catch (const rt::ConfigError& e) {
        EXPECT_STREQ(e.what(),
                     "Erro no arquivo de configuração launcher.conf, linha 2: [drives] "
                     "D=x: a pasta precisa ser um caminho absoluto, começando por /");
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

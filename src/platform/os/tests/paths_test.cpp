// System paths to host paths and back, the current drive and directory.
#include <stdexcept>

#include "os_fixture.h"

namespace os_test {
namespace {

class PathsTest : public OsTest {
  protected:
    void SetUp() override {
        OsTest::SetUp();
        writeFile(root_ / "c/SISTEMA/Bil/CadEmp.dbf", "x");
        fs::create_directories(root_ / "d/Dados");
        cd(root_ / "c/SISTEMA");
    }
};

TEST_F(PathsTest, MapsSystemPathsToHostPathsMatchingCase) {
    const std::string c = (root_ / "c").string(), d = (root_ / "d").string();
    struct Case {
        const char* path;
        std::string host;
    } cases[] = {
        {".\\BIL\\CADEMP.DBF", c + "/SISTEMA/Bil/CadEmp.dbf"},
        {"bil\\cademp.dbf", c + "/SISTEMA/Bil/CadEmp.dbf"},
        {"BIL/CADEMP.DBF", c + "/SISTEMA/Bil/CadEmp.dbf"},
        {"C:\\SISTEMA\\BIL", c + "/SISTEMA/Bil"},
        {"c:\\sistema\\bil\\NOVO.TXT", c + "/SISTEMA/Bil/NOVO.TXT"},  // a new name as given
        {"\\sistema", c + "/SISTEMA"},                                // the current drive
        {"..\\sistema\\.\\bil", c + "/SISTEMA/Bil"},
        {"NOVA\\..\\BIL\\\\cademp.dbf", c + "/SISTEMA/Bil/CadEmp.dbf"},
        {"Nova\\bil", c + "/SISTEMA/Nova/bil"},  // below a missing folder nothing is matched
        {".", c + "/SISTEMA"},
        {"bil\\cademp.dbf . ", c + "/SISTEMA/Bil/CadEmp.dbf"},  // trailing blanks and dots
        {"bil\\  ", c + "/SISTEMA/Bil"},
        {"C:BIL", c + "/SISTEMA/Bil"},  // the current drive's current folder
        {"C:\\", c},
        {"c:", c + "/SISTEMA"},
        {"D:\\DADOS\\X.DBF", d + "/Dados/X.DBF"},
        {"d:dados", d + "/Dados"},  // another drive's current folder is its root
        {"Z:\\", "/"},
        {"z:\\TMP", "/tmp"},
    };
    for (const auto& tc : cases) EXPECT_EQ(sys_->hostPath(tc.path), tc.host) << tc.path;
}

TEST_F(PathsTest, RefusesUnknownLettersAndClimbingAboveTheDrive) {
    for (const char* path : {"..\\..\\ESCAPE", "C:\\..\\ESCAPE", "\\..", "D:..", "Q:\\X",
                             " :\\SISTEMA\\", "1:\\X", "BIL\\A:B"}) {
        EXPECT_THROW(sys_->hostPath(path), std::invalid_argument) << path;
        EXPECT_FALSE(sys_->fileExists(path)) << path;
        EXPECT_FALSE(sys_->makeDir(path)) << path;
        EXPECT_FALSE(sys_->changeDir(path)) << path;
        EXPECT_EQ(sys_->copyFile(".\\BIL\\CADEMP.DBF", path), os::CopyResult::Failed) << path;
    }
    // Nothing was made outside the drive's folder, and the current directory stayed.
    EXPECT_FALSE(fs::exists(root_ / "ESCAPE"));
    EXPECT_FALSE(fs::exists(root_ / "c/ESCAPE"));
    EXPECT_FALSE(fs::exists(root_ / "c/SISTEMA/ :"));
    EXPECT_EQ(fs::current_path(), root_ / "c/SISTEMA");
}

TEST_F(PathsTest, ARemovedCurrentDirectoryResolvesNoRelativeName) {
    fs::create_directories(root_ / "c/SUMIU");
    cd(root_ / "c/SUMIU");
    fs::remove(root_ / "c/SUMIU");
    EXPECT_THROW(sys_->hostPath("NOVA"), std::invalid_argument);
    EXPECT_FALSE(sys_->makeDir("NOVA"));
    EXPECT_FALSE(fs::exists("/NOVA"));
    EXPECT_EQ(sys_->hostPath("C:\\SISTEMA"), (root_ / "c/SISTEMA").string());
}

TEST_F(PathsTest, PrefersTheExactNameThenTheFirstInByteOrder) {
    writeFile(root_ / "c/SISTEMA/b.txt", "1");
    writeFile(root_ / "c/SISTEMA/B.TXT", "2");
    EXPECT_EQ(sys_->hostPath("b.txt"), (root_ / "c/SISTEMA/b.txt").string());
    EXPECT_EQ(sys_->hostPath("B.TXT"), (root_ / "c/SISTEMA/B.TXT").string());
    EXPECT_EQ(sys_->hostPath("b.TXT"), (root_ / "c/SISTEMA/B.TXT").string());
}

TEST_F(PathsTest, SystemPathIsTheInverse) {
    EXPECT_EQ(sys_->systemPath((root_ / "c/SISTEMA/Bil").string()), "C:\\SISTEMA\\Bil");
    EXPECT_EQ(sys_->systemPath((root_ / "c").string()), "C:\\");
    EXPECT_EQ(sys_->systemPath((root_ / "d/Dados/").string()), "D:\\Dados");
    EXPECT_EQ(sys_->systemPath("Bil/CadEmp.dbf"), "C:\\SISTEMA\\Bil\\CadEmp.dbf");
    EXPECT_EQ(sys_->systemPath("/tmp"), "Z:\\tmp");
    EXPECT_EQ(sys_->systemPath("/"), "Z:\\");
}

TEST_F(PathsTest, FilesAreNamedToTheUserAsTheProgramSpellsThem) {
    const std::string c = (root_ / "c").string(), d = (root_ / "d").string();
    struct Case {
        std::string name;
        const char* shown;
    } cases[] = {
        // host paths, as the engine holds them
        {c + "/SISTEMA/Bil/CadEmp.dbf", "C:\\SISTEMA\\Bil\\CadEmp.dbf"},
        {d + "/Dados/NOVO.DBF", "D:\\Dados\\NOVO.DBF"},
        {"/tmp", "Z:\\tmp"},
        // the system's own names, as the operations give them
        {".\\BIL\\CADEMP.DBF", ".\\BIL\\CADEMP.DBF"},
        {"C:\\KORVALIS\\CADNFS.DBF", "C:\\KORVALIS\\CADNFS.DBF"},
        {"", ""},
    };
    for (const auto& tc : cases) EXPECT_EQ(sys_->userFileName(tc.name), tc.shown) << tc.name;
}

TEST_F(PathsTest, CurrentDriveAndDirectoryFollowTheLongestFolder) {
    struct Case {
        fs::path dir;
        char drive;
        std::string noDrive;
    } cases[] = {
        {root_ / "c", 'C', ""},
        {root_ / "c/SISTEMA/Bil", 'C', "SISTEMA\\Bil"},
        {root_ / "d/Dados", 'D', "Dados"},
        {root_, 'Z', root_.string().substr(1)},  // "tmp/os_test_..." with backslashes below
    };
    for (auto& tc : cases) {
        for (char& ch : tc.noDrive)
            if (ch == '/') ch = '\\';
        cd(tc.dir);
        EXPECT_EQ(sys_->currentDrive(), tc.drive) << tc.dir;
        EXPECT_EQ(sys_->currentDirNoDrive(), tc.noDrive) << tc.dir;
        EXPECT_EQ(sys_->currentDirFull(), std::string(1, tc.drive) + ":\\" + tc.noDrive);
    }
    // A drive inside another drive's folder wins where it holds the directory.
    os::DriveTable nested = table_;
    nested.add(os::Drive{'E', (root_ / "c/SISTEMA").string(), false});
    os::System sys(nested, netErr_);
    cd(root_ / "c/SISTEMA/Bil");
    EXPECT_EQ(sys.currentDrive(), 'E');
    EXPECT_EQ(sys.currentDirNoDrive(), "Bil");
    EXPECT_EQ(sys.hostPath("\\bil"), (root_ / "c/SISTEMA/Bil").string());
}

TEST_F(PathsTest, DriveFolderReachedThroughALink) {
    fs::create_directory_symlink(root_ / "c", root_ / "link");
    os::DriveTable linked;
    linked.add(os::Drive{'C', (root_ / "link").string(), false});
    os::System sys(linked, netErr_);
    cd(root_ / "link/SISTEMA");  // the process reports the resolved folder
    EXPECT_EQ(sys.currentDrive(), 'C');
    EXPECT_EQ(sys.currentDirNoDrive(), "SISTEMA");
}

TEST_F(PathsTest, ChangeDirReportsSuccess) {
    EXPECT_TRUE(sys_->changeDir("bil"));
    EXPECT_EQ(fs::current_path(), root_ / "c/SISTEMA/Bil");
    EXPECT_EQ(sys_->currentDirNoDrive(), "SISTEMA\\Bil");
    EXPECT_FALSE(sys_->changeDir("NAOEXISTE"));
    EXPECT_FALSE(sys_->changeDir("CADEMP.DBF"));  // a file, not a folder
    EXPECT_FALSE(sys_->changeDir(""));
    EXPECT_EQ(fs::current_path(), root_ / "c/SISTEMA/Bil");
    EXPECT_TRUE(sys_->changeDir("\\SISTEMA"));  // the way back, on the current drive
    EXPECT_EQ(fs::current_path(), root_ / "c/SISTEMA");
    EXPECT_TRUE(sys_->changeDir("D:\\dados"));
    EXPECT_EQ(sys_->currentDrive(), 'D');
    EXPECT_TRUE(sys_->changeDir("\\"));
    EXPECT_EQ(sys_->currentDirFull(), "D:\\");
}

}  // namespace
}  // namespace os_test

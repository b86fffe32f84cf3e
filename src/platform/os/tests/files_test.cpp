// Files and folders: presence, size and times, copy, delete, rename, folders, DOS masks.
#include <fcntl.h>

#include <algorithm>

#include "os_fixture.h"
#include "platform/os/share_lock.h"

namespace os_test {
namespace {

class FilesTest : public OsTest {
  protected:
    void SetUp() override {
        OsTest::SetUp();
        writeFile(root_ / "c/SISTEMA/Bil/CadEmp.dbf", "tabela de empresas");
        cd(root_ / "c/SISTEMA");
    }
    struct stat statOf(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st;
    }
};

TEST_F(FilesTest, PresenceIsAFileNeverAFolder) {
    struct Case {
        const char* name;
        bool present;
    } cases[] = {
        {"bil\\cademp.dbf", true},
        {".\\BIL\\CADEMP.DBF", true},
        {"C:\\SISTEMA\\BIL\\CADEMP.DBF", true},
        {"BIL", false},
        {".\\BIL\\", false},
        {"", false},
        {"BIL\\NAO.DBF", false},
        {"bil\\cademp.dbf\\", false},
    };
    for (const auto& tc : cases) EXPECT_EQ(sys_->fileExists(tc.name), tc.present) << tc.name;
    EXPECT_EQ(sys_->fileSize("bil\\CADEMP.DBF"), 18);
    EXPECT_FALSE(sys_->fileSize("BIL").has_value());
    EXPECT_TRUE(sys_->dirExists("bil"));
    EXPECT_TRUE(sys_->dirExists("C:\\"));
    EXPECT_FALSE(sys_->dirExists("bil\\cademp.dbf"));
    EXPECT_FALSE(sys_->dirExists(""));
}

TEST_F(FilesTest, FileTimeIsTheLastWrite) {
    const std::time_t when = 981201600;  // 2001-02-03 12:00 UTC
    ASSERT_TRUE(sys_->setFileTime("BIL\\CADEMP.DBF", os::FileTime{when}));
    EXPECT_EQ(sys_->fileTime("bil\\cademp.dbf")->modified, when);
    EXPECT_EQ(statOf(root_ / "c/SISTEMA/Bil/CadEmp.dbf").st_mtime, when);
    EXPECT_FALSE(sys_->fileTime("NADA.DBF").has_value());
    EXPECT_FALSE(sys_->setFileTime("NADA.DBF", os::FileTime{when}));
}

TEST_F(FilesTest, CopyKeepsBytesAndTimesAndReplacesTheTarget) {
    const fs::path src = root_ / "c/SISTEMA/Bil/CadEmp.dbf";
    struct timespec times[2] = {{1000000000, 123456789}, {981201600, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
    writeFile(root_ / "c/BACKUPVD/CADEMP.DBF", "an older and longer copy of the table");

    ASSERT_EQ(sys_->copyFile("BIL\\CADEMP.DBF", "C:\\BACKUPVD\\CADEMP.DBF"), os::CopyResult::Ok);
    const fs::path dst = root_ / "c/BACKUPVD/CADEMP.DBF";
    EXPECT_EQ(readFile(dst), "tabela de empresas");
    struct stat s = statOf(src), t = statOf(dst);
    EXPECT_EQ(t.st_mtim.tv_sec, s.st_mtim.tv_sec);
    EXPECT_EQ(t.st_mtim.tv_nsec, s.st_mtim.tv_nsec);
    EXPECT_FALSE(netErr_.flag);

    // A new target name is kept as given; copying a file onto itself keeps it whole; no
    // scratch file is left beside the targets.
    ASSERT_EQ(sys_->copyFile("bil\\cademp.dbf", "Copia.Dbf"), os::CopyResult::Ok);
    EXPECT_EQ(readFile(root_ / "c/SISTEMA/Copia.Dbf"), "tabela de empresas");
    ASSERT_EQ(sys_->copyFile("bil\\cademp.dbf", "BIL\\CADEMP.DBF"), os::CopyResult::Ok);
    EXPECT_EQ(readFile(src), "tabela de empresas");
    for (const auto& dir : {root_ / "c/BACKUPVD", root_ / "c/SISTEMA", root_ / "c/SISTEMA/Bil"})
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

TEST_F(FilesTest, CopyOfAFileHeldExclusivelyElsewhereIsSkipped) {
    const fs::path src = root_ / "c/SISTEMA/Bil/CadEmp.dbf";
    writeFile(root_ / "c/SISTEMA/ALVO.DBF", "old");
    int holder = ::open(src.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(os::acquireShareMode(holder, true), os::ShareResult::Ok);

    EXPECT_EQ(sys_->copyFile("BIL\\CADEMP.DBF", "ALVO.DBF"), os::CopyResult::Busy);
    EXPECT_TRUE(netErr_.flag);
    EXPECT_EQ(readFile(root_ / "c/SISTEMA/ALVO.DBF"), "old");

    // A target held exclusively is left alone: a failure, not a skipped source.
    ::close(holder);
    netErr_.clear();
    holder = ::open((root_ / "c/SISTEMA/ALVO.DBF").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(os::acquireShareMode(holder, true), os::ShareResult::Ok);
    EXPECT_EQ(sys_->copyFile("BIL\\CADEMP.DBF", "ALVO.DBF"), os::CopyResult::Failed);
    EXPECT_FALSE(netErr_.flag);
    EXPECT_EQ(readFile(root_ / "c/SISTEMA/ALVO.DBF"), "old");

    // A shared holder does not stop the copy.
    ::close(holder);
    netErr_.clear();
    holder = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(os::acquireShareMode(holder, false), os::ShareResult::Ok);
    EXPECT_EQ(sys_->copyFile("BIL\\CADEMP.DBF", "ALVO.DBF"), os::CopyResult::Ok);
    EXPECT_FALSE(netErr_.flag);
    ::close(holder);
}

TEST_F(FilesTest, CopyFailuresOtherThanBusyAreFailed) {
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {
        {"NADA.DBF", "X.DBF"},              // no source
        {"BIL", "X.DBF"},                   // a folder
        {"BIL\\CADEMP.DBF", "NAO\\X.DBF"},  // no target folder
        {"BIL\\CADEMP.DBF", "BIL"},         // the target is a folder
        {"", "X.DBF"},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(sys_->copyFile(tc.from, tc.to), os::CopyResult::Failed)
            << tc.from << " " << tc.to;
        EXPECT_FALSE(netErr_.flag);
    }
    EXPECT_FALSE(fs::exists(root_ / "c/SISTEMA/X.DBF"));
    EXPECT_TRUE(fs::is_directory(root_ / "c/SISTEMA/Bil"));
}

TEST_F(FilesTest, DeleteRenameAndFolders) {
    writeFile(root_ / "c/SISTEMA/Lixo.tmp", "x");
    EXPECT_TRUE(sys_->deleteFile("LIXO.TMP"));
    EXPECT_FALSE(fs::exists(root_ / "c/SISTEMA/Lixo.tmp"));
    EXPECT_FALSE(sys_->deleteFile("LIXO.TMP"));
    EXPECT_FALSE(sys_->deleteFile("BIL"));  // never a folder
    EXPECT_TRUE(fs::is_directory(root_ / "c/SISTEMA/Bil"));

    writeFile(root_ / "c/SISTEMA/a.txt", "a");
    writeFile(root_ / "c/SISTEMA/b.txt", "b");
    EXPECT_FALSE(sys_->renameFile("A.TXT", "B.TXT"));  // never replaces
    EXPECT_EQ(readFile(root_ / "c/SISTEMA/b.txt"), "b");
    EXPECT_TRUE(sys_->renameFile("A.TXT", "C.TXT"));
    EXPECT_EQ(readFile(root_ / "c/SISTEMA/C.TXT"), "a");

    EXPECT_TRUE(sys_->makeDir(".\\HRS"));
    EXPECT_TRUE(fs::is_directory(root_ / "c/SISTEMA/HRS"));
    EXPECT_FALSE(sys_->makeDir("hrs"));        // exists already
    EXPECT_FALSE(sys_->makeDir("NOVA\\SUB"));  // one level only
    EXPECT_FALSE(fs::exists(root_ / "c/SISTEMA/NOVA"));
    EXPECT_TRUE(sys_->dirExists("HRS"));
}

TEST_F(FilesTest, MasksMatchLikeDos) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.DBF", "CADEMP.DBF", true},
        {"*.DBF", "cademp.dbf", true},
        {"*.dbf", "CADEMP.DBF", true},
        {"*.DBF", "X.DBFX", false},
        {"*.DBF", "DBF", false},
        {"*.DB?", "X.DBT", true},
        {"*.DB?", "X.DB", false},
        {"TEMP????.DBF", "TEMP0001.DBF", true},
        {"TEMP????.DBF", "TEMP001.DBF", false},
        {"TEMP*", "temporario.cdx", true},
        {"*.*", "README", true},
        {"*.*", "A.B.C", true},
        {"CEP.*", "CEP", true},
        {"CEP.*", "cep.dbf", true},
        {"CEP.*", "CEPX.DBF", false},
        {"SAVE*.*", "save1.dbf", true},
        {"*.", "README", true},
        {"*.", "A.DBF", false},
        {"A*B*C", "AXXBXXC", true},
        {"A*B*C", "AXXBXX", false},
        {"*", "x", true},
        {"", "A", false},
        {"Ç*.TXT", "Çaixa.txt", true},
        {"ç*.TXT", "Çaixa.txt", false},  // only a-z fold
    };
    for (const auto& tc : cases)
        EXPECT_EQ(os::System::maskMatches(tc.mask, tc.name), tc.match) << tc.mask << " " << tc.name;
}

TEST_F(FilesTest, ListingTakesFilesOnlyWithoutDotNames) {
    const fs::path dir = root_ / "c/SISTEMA/Bil";
    for (const char* name : {"A.DBF", "b.dbf", "C.DBFX", ".oculto.dbf", "D.CDX"})
        writeFile(dir / name, "x");
    fs::create_directory(dir / "PASTA.DBF");
    auto names = sys_->listFiles(".\\BIL", "*.DBF");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.DBF", "CadEmp.dbf", "b.dbf"}));
    EXPECT_TRUE(sys_->listFiles("NAOEXISTE", "*.*").empty());
    EXPECT_TRUE(sys_->listFiles("..\\..\\..", "*.*").empty());
    cd(dir);
    EXPECT_EQ(sys_->listFiles("", "*.CDX"), std::vector<std::string>{"D.CDX"});
}

}  // namespace
}  // namespace os_test

// The batch interpreter with the real archiver: the launcher's own batch files, lines it must
// refuse, the archiver it picks, and extraction that never writes outside its folder.
#include "platform/os/batch_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "arj_craft.h"
#include "platform/os/arj_command.h"
#include "platform/os/arj_extract.h"
#include "platform/os/arj_file_list.h"

namespace {

namespace fs = std::filesystem;
using arj_craft::readFile;
using arj_craft::tree;
using arj_craft::writeFile;

const char* kGenerate =
    "@ARJ a -y -r TRANBOFF.ARJ *.DB? *.FPT *.CDX *.MEM *.TXT -xSAVE*.* -xSALVA*.* -xCEP.* "
    "-x*.BAT\r\n@CLS\r\n@EXIT\r\n";
const char* kRestore = "ARJ x -y -r TRANBOFF.ARJ\r\n@CLS\r\n@EXIT\r\n";

class BatchRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "batchXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        src_ = base_ / "src";
        dst_ = base_ / "dst";
        fs::create_directories(src_);
        fs::create_directories(dst_);
    }
    void TearDown() override { fs::remove_all(base_); }

    os::BatchEnvironment envIn(const fs::path& dir) {
        os::BatchEnvironment env;
        env.workDir = dir.string();
        env.hostPath = [dir](const std::string& p) {
            std::string host = p;
            std::replace(host.begin(), host.end(), '\\', '/');
            return host.front() == '/' ? host : (dir / host).string();
        };
        // An archiver that hangs fails its test in seconds, not in minutes.
        env.timeLimit.base = std::chrono::seconds(20);
        return env;
    }

    // A source installation with every kind of name the generation meets.
    void makeInstallation() {
        const std::map<std::string, std::string> files = {
            {"CADEMP.DBF", "cademp"},
            {"cademp.cdx", "idx"},
            {"BIL/NOTAS.DBF", "notas"},
            {"BIL/notas.fpt", "memo"},
            {"BIL/sub/Deep.Dbt", "dbt"},
            {"STK/ITENS.CDX", "itens"},
            {"TipMidia.MEM", "mem"},
            {"TXT/clientes.txt", "txt"},
            {"SAVE1.DBF", "x"},
            {"BIL/save.cdx", "x"},
            {"SALVA.DBF", "x"},
            {"STK/salvados.txt", "x"},
            {"CEP.DBF", "x"},
            {"arc/cep.cdx", "x"},
            {"CEP", "x"},
            {"IMP.BAT", "x"},
            {"BIL/run.bat", "x"},
            {"XBIL.EXE", "x"},
            {"BIL/NOTAS.NTX", "x"},
            {"LOGOEMP.BMP", "x"},
            {"CEPS.DBF", "ceps"},
            {"nome com espaco.txt", "blank"},
            {"A.DB", "db"},
            {"arc/clientes.dbf", "cli"},
        };
        for (const auto& [name, data] : files) writeFile(src_ / name, data);
    }

    fs::path base_, src_, dst_;
};

TEST_F(BatchRunnerTest, GeneratedArchiveRestoresTheSameTreeElsewhere) {
    makeInstallation();
    ASSERT_EQ(os::runBatchText(kGenerate, envIn(src_)), 0);
    ASSERT_TRUE(fs::exists(src_ / "TRANBOFF.ARJ"));

    auto entries = arj_craft::listEntries(src_ / "TRANBOFF.ARJ");
    std::sort(entries.begin(), entries.end());
    const std::vector<std::string> expected = {
        "A.DB",         "BIL/NOTAS.DBF",    "BIL/notas.fpt", "BIL/sub/Deep.Dbt",
        "CADEMP.DBF",   "CEPS.DBF",         "STK/ITENS.CDX", "TXT/clientes.txt",
        "TipMidia.MEM", "arc/clientes.dbf", "cademp.cdx",    "nome com espaco.txt"};
    EXPECT_EQ(entries, expected);

    fs::copy_file(src_ / "TRANBOFF.ARJ", dst_ / "TRANBOFF.ARJ");
    writeFile(dst_ / "CADEMP.DBF", "old");  // overwritten
    writeFile(dst_ / "KEEP.DBF", "mine");   // not in the archive: stays
    ASSERT_EQ(os::runBatchText(kRestore, envIn(dst_)), 0);

    auto got = tree(dst_);
    got.erase("TRANBOFF.ARJ");
    EXPECT_EQ(got.erase("KEEP.DBF"), 1u);
    std::map<std::string, std::string> want;
    for (const auto& name : expected) want[name] = readFile(src_ / name);
    EXPECT_EQ(got, want);
    // No staging folder is left behind.
    for (auto& e : fs::directory_iterator(dst_))
        EXPECT_NE(e.path().filename().string().rfind(".arjx", 0), 0u) << e.path();
}

TEST_F(BatchRunnerTest, RestoreOverwritesFilesWhoseNamesDifferOnlyInCase) {
    writeFile(src_ / "BIL/CADEMP.DBF", "new");
    ASSERT_EQ(os::runBatchText(kGenerate, envIn(src_)), 0);
    writeFile(dst_ / "bil/cademp.dbf", "old");
    fs::copy_file(src_ / "TRANBOFF.ARJ", dst_ / "TRANBOFF.ARJ");
    ASSERT_EQ(os::runBatchText(kRestore, envIn(dst_)), 0);
    EXPECT_EQ(readFile(dst_ / "bil/cademp.dbf"), "new");
    EXPECT_FALSE(fs::exists(dst_ / "BIL"));
}

TEST_F(BatchRunnerTest, ArchiveSettingsOfTheWorkstationDoNotChangeALine) {
    writeFile(src_ / "A.DBF", "a");
    setenv("ARJ_SW", "-x*.DBF", 1);
    const int status = os::runBatchText(kGenerate, envIn(src_));
    unsetenv("ARJ_SW");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(arj_craft::listEntries(src_ / "TRANBOFF.ARJ"), std::vector<std::string>{"A.DBF"});
}

TEST_F(BatchRunnerTest, NeverTakesTheArchiveNorNamesTheArchiverWouldReadAsMasks) {
    writeFile(src_ / "A.TXT", "a");
    writeFile(src_ / "tranboff.arj", "an older archive in another case");
    writeFile(src_ / "Tranboff.Arj/B.TXT", "a folder of the archive's name");
    writeFile(src_ / "a*b.txt", "wildcard in the name");
    writeFile(src_ / ".hidden.txt", "dot name");
    fs::create_directory_symlink(base_, src_ / "LINK");  // loops back to the root
    fs::create_symlink(src_ / "A.TXT", src_ / "LINKED.TXT");
    fs::create_symlink(src_ / "GONE.TXT", src_ / "BROKEN.TXT");
    // Twice: the second run finds the archive of the first one in place.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(os::runBatchText("ARJ a -y -r TRANBOFF.ARJ *.*\r\n", envIn(src_)), 0);
        EXPECT_EQ(arj_craft::listEntries(src_ / "TRANBOFF.ARJ"),
                  (std::vector<std::string>{"A.TXT", "LINKED.TXT"}));
    }
}

TEST_F(BatchRunnerTest, AFolderReachedThroughALinkIsTakenUnderItsOwnPath) {
    writeFile(src_ / "ZZ/REAL/A.DBF", "a");
    fs::create_directory_symlink(src_ / "ZZ/REAL", src_ / "AA");  // met first, taken last
    writeFile(base_ / "elsewhere/B.DBF", "b");
    fs::create_directory_symlink(base_ / "elsewhere", src_ / "DADOS");
    ASSERT_EQ(os::runBatchText(kGenerate, envIn(src_)), 0);
    auto entries = arj_craft::listEntries(src_ / "TRANBOFF.ARJ");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"DADOS/B.DBF", "ZZ/REAL/A.DBF"}));
}

TEST_F(BatchRunnerTest, WithoutRecursionOnlyTheTopFolderIsTaken) {
    writeFile(src_ / "A.DBF", "a");
    writeFile(src_ / "BIL/B.DBF", "b");
    ASSERT_EQ(os::runBatchText("ARJ a -y T.ARJ *.DBF\r\n", envIn(src_)), 0);
    EXPECT_EQ(arj_craft::listEntries(src_ / "T.ARJ"), std::vector<std::string>{"A.DBF"});
}

TEST(DosMask, MatchesWithoutRegardToCaseAsDosDoes) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.DB?", "cademp.dbf", true},
        {"*.DB?", "X.DBT", true},
        {"*.DB?", "X.DBFX", false},
        {"*.DB?", "X.DB", true},
        {"*.CDX", "a.b.cdx", true},
        {"*.TXT", "a.txt.bak", false},
        {"SAVE*.*", "Save1.dbf", true},
        {"SAVE*.*", "SAVE", true},
        {"SAVE*.*", "XSAVE.DBF", false},
        {"SALVA*.*", "salvados.txt", true},
        {"CEP.*", "cep.cdx", true},
        {"CEP.*", "CEP", true},
        {"CEP.*", "CEPS.DBF", false},
        {"*.BAT", "imp.bat", true},
        {"*.*", "NOEXT", true},
        {"*.MEM", "TipMidia.MEM", true},
        {"TEMP????.DBF", "TEMP0815.DBF", true},
        {"TEMP????.DBF", "TEMP815.DBF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::dosMaskMatches(c.mask, c.name), c.match) << c.mask << " / " << c.name;
}

TEST_F(BatchRunnerTest, LinesItDoesNotRunFailTheWholeFileBeforeAnythingRuns) {
    writeFile(src_ / "A.DBF", "a");
    const char* bad[] = {
        "DEL *.DBF",
        "ECHO hi",
        "ARJ d -y T.ARJ A.DBF",
        "ARJ a -y T.ARJ",
        "ARJ a -y -jm T.ARJ *.DBF",
        "ARJ a -y T.ARJ ..\\*.DBF",
        "ARJ a -y T.ARJ !list.txt",
        "ARJ x -y T.ARJ A.DBF",
        "ARJ>out.txt a -y T.ARJ *.DBF",
        "ARJ",
        "CLS now",
        "EXIT /B 3",
        "EXIT three",
    };
    for (const char* line : bad) {
        const std::string text =
            std::string("@ARJ a -y T.ARJ *.DBF\r\n") + line + "\r\n@EXIT 0\r\n";
        EXPECT_EQ(os::runBatchText(text, envIn(src_)), os::kBatchCommandNotFound) << line;
        EXPECT_FALSE(fs::exists(src_ / "T.ARJ")) << line;
    }
}

TEST_F(BatchRunnerTest, StatusIsTheExitNumberElseTheArchiversStatus) {
    writeFile(src_ / "A.DBF", "a");
    struct Case {
        std::string text;
        int status;
    };
    const Case cases[] = {
        {"@REM nothing\r\n@CLS\r\n", 0},
        {"@EXIT 7\r\n@ARJ a -y T.ARJ *.DBF\r\n", 7},
        {"ARJ x -y MISSING.ARJ\r\n@CLS\r\n@EXIT\r\n", 6},  // cannot open the archive
        {"ARJ x -y MISSING.ARJ\r\n@EXIT 0\r\n", 0},
        {"  @ @rem indented\n\n@ARJ a -y T.ARJ *.DBF\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::runBatchText(c.text, envIn(src_)), c.status) << c.text;
}

TEST_F(BatchRunnerTest, RunsTheInstallationsArchiverWhenThisHostCanRunIt) {
    writeFile(src_ / "A.DBF", "a");
    // A runnable ARJ.EXE (any case) is preferred; it gets the argument vector and the folder.
    writeFile(src_ / "arj.exe",
              "#!/bin/sh\npwd > \"$0.log\"\nfor a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n"
              "ls /proc/$$/fd > \"$0.fds\"\nexit 3\n");
    fs::permissions(src_ / "arj.exe", fs::perms::owner_all);
    // A file the launcher holds open (a table with its locks) does not reach the archiver.
    const int held = open((src_ / "A.DBF").c_str(), O_RDONLY);
    ASSERT_EQ(dup2(held, 77), 77);
    EXPECT_EQ(os::runBatchText(kGenerate, envIn(src_)), 3);
    close(77);
    close(held);
    EXPECT_EQ(readFile(src_ / "arj.exe.fds").find("77"), std::string::npos);
    const std::string log = readFile(src_ / "arj.exe.log");
    EXPECT_EQ(log.substr(0, log.find('\n')), fs::canonical(src_).string());
    EXPECT_NE(log.find("\na\n-y\n" + (src_ / "TRANBOFF.ARJ").string() + "\n!"), std::string::npos)
        << log;

    // A DOS program, even marked executable, cannot run here: Debian's arj takes its place.
    writeFile(src_ / "arj.exe", "MZ\x90\x00 a DOS program");
    fs::permissions(src_ / "arj.exe", fs::perms::owner_all);
    EXPECT_EQ(os::runBatchText(kGenerate, envIn(src_)), 0);
    EXPECT_TRUE(fs::exists(src_ / "TRANBOFF.ARJ"));

    // Neither: the line cannot run.
    auto env = envIn(src_);
    env.fallbackArchiver = (base_ / "no-arj").string();
    EXPECT_EQ(os::runBatchText(kGenerate, env), os::kBatchCommandNotFound);
}

TEST_F(BatchRunnerTest, EntriesThatWouldLandOutsideAreNeverWritten) {
    // Entries with placeholder paths of the same length, renamed inside the finished archive.
    writeFile(src_ / "ok.txt", "ok");
    writeFile(src_ / "XX/out/evil.txt", "evil");
    writeFile(src_ / "YYYY/abs.txt", "abs");
    writeFile(src_ / "QQ/drv.txt", "drv");
    writeFile(src_ / "ZZZZZZ/out/evil.txt", "evil");
    writeFile(src_ / "AHIDDEN.TXT", "hidden");
    writeFile(src_ / "WW/d1.txt", "d1");
    const struct {
        const char* placeholder;
        const char* climb;
    } cases[] = {{"XX/out/evil.txt", "../out/evil.txt"},
                 {"YYYY/abs.txt", "/tmp/abs.txt"},
                 {"QQ/drv.txt", "Q:/drv.txt"},
                 {"XX/out/evil.txt", "XX/../../ev.txt"},
                 // A line break: the listing shows "x" alone, the climb on a line of its own.
                 {"ZZZZZZ/out/evil.txt", "x\n../../../../ev.tx"},
                 // Names beginning with a dot, on which Debian's arj spins for ever, and ".."
                 // spelled with blanks that Windows would drop.
                 {"AHIDDEN.TXT", ".HIDDEN.TXT"},
                 {"WW/d1.txt", ". ./d1.tx"},
                 {"WW/d1.txt", ".. /d1.tx"},
                 {"WW/d1.txt", " ../d1.tx"},
                 {"WW/d1.txt", "WW/.d1.tx"}};
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        fs::remove(src_ / "T.ARJ");
        ASSERT_EQ(os::runBatchText("ARJ a -y -r T.ARJ *.TXT\r\n", envIn(src_)), 0);
        ASSERT_EQ(arj_craft::renameEntries(src_ / "T.ARJ", c.placeholder, c.climb), 1);
        fs::remove_all(dst_);
        fs::create_directories(dst_ / "inst");
        fs::copy_file(src_ / "T.ARJ", dst_ / "T.ARJ");
        EXPECT_EQ(os::runBatchText("ARJ x -y -r ..\\T.ARJ\r\n@EXIT\r\n", envIn(dst_ / "inst")),
                  os::kArchiveRefused)
            << c.climb;
        auto left = tree(dst_);
        EXPECT_EQ(left.size(), 1u) << c.climb;  // only the archive: nothing written anywhere
        EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
        EXPECT_FALSE(fs::exists(base_ / "ev.tx"));
        // Refused before any archiver ran, so at once.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.climb;
    }
}

// An extraction that names what the archive may hold refuses any archive holding more, whole.
TEST_F(BatchRunnerTest, AnArchiveHoldingWhatTheSelectionDoesNotTakeIsRefusedWhole) {
    writeFile(src_ / "A.DBF", "a");
    writeFile(src_ / "BIL/B.CDX", "b");
    writeFile(src_ / "XRJ.EXE", "#!/bin/sh\necho planted\n");
    fs::permissions(src_ / "XRJ.EXE", fs::perms::owner_all);
    ASSERT_EQ(os::runBatchText("ARJ a -y -r T.ARJ *.*\r\n", envIn(src_)), 0);
    ASSERT_EQ(arj_craft::renameEntries(src_ / "T.ARJ", "XRJ.EXE", "ARJ.EXE"), 1);
    fs::copy_file(src_ / "T.ARJ", dst_ / "T.ARJ");
    auto env = envIn(dst_);
    env.extractOnly = os::ArjSelection{{"*.DB?", "*.CDX"}, {"SAVE*.*"}, true};
    EXPECT_EQ(os::runBatchText("ARJ x -y -r T.ARJ\r\n", env), os::kArchiveRefused);
    EXPECT_EQ(tree(dst_).size(), 1u);

    // Without the executable the same archive is taken.
    fs::remove(src_ / "XRJ.EXE");
    fs::remove(src_ / "T.ARJ");
    ASSERT_EQ(os::runBatchText("ARJ a -y -r T.ARJ *.*\r\n", envIn(src_)), 0);
    fs::copy_file(src_ / "T.ARJ", dst_ / "T.ARJ", fs::copy_options::overwrite_existing);
    EXPECT_EQ(os::runBatchText("ARJ x -y -r T.ARJ\r\n", env), 0);
    EXPECT_EQ(readFile(dst_ / "BIL/B.CDX"), "b");
}

TEST(ArjSelection, TakesAPathByTheRuleTheGenerationFollows) {
    const os::ArjSelection generation{{"*.DB?", "*.FPT", "*.CDX", "*.MEM", "*.TXT"},
                                      {"SAVE*.*", "SALVA*.*", "CEP.*", "*.BAT"},
                                      true};
    for (const char* taken : {"CADEMP.DBF", "bil/notas.fpt", "BIL\\ITENS.CDX", "TipMidia.MEM",
                              "TXT/clientes.txt", "A.DB", "a/b/c/CEPS.DBF", "nome com espaco.txt"})
        EXPECT_TRUE(os::arjSelectionTakes(generation, taken)) << taken;
    for (const char* other :
         {"ARJ.EXE", "BIL/XBIL.EXE", "IMP.BAT", "run.txt.bat", "SAVE1.DBF", "BIL/salvados.txt",
          "CEP.DBF", "arc/cep.cdx", "CEP", ".A.DBF", ".BIL/A.DBF", "BIL/.A.DBF", "a*b.txt",
          "TRANBOFF.ARJ", "", "BIL/", "LOGOEMP.BMP", "A.DBF.EXE"})
        EXPECT_FALSE(os::arjSelectionTakes(generation, other)) << other;
    EXPECT_FALSE(os::arjSelectionTakes({{"*.DBF"}, {}, false}, "BIL/A.DBF"));  // no -r
}

TEST(ArjLine, IsReadAsTheInterpreterRunsIt) {
    const auto add = os::parseArjLine(
        "@ARJ a -y -r TRANBOFF.ARJ *.DB? *.FPT *.CDX *.MEM *.TXT -xSAVE*.* -xSALVA*.* -xCEP.* "
        "-x*.BAT");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->command, 'A');
    EXPECT_EQ(add->archive, "TRANBOFF.ARJ");
    EXPECT_EQ(add->selection.masks,
              (std::vector<std::string>{"*.DB?", "*.FPT", "*.CDX", "*.MEM", "*.TXT"}));
    EXPECT_EQ(add->selection.excludes,
              (std::vector<std::string>{"SAVE*.*", "SALVA*.*", "CEP.*", "*.BAT"}));
    EXPECT_TRUE(add->selection.recurse);
    const auto extract = os::parseArjLine("  arj\tx -y -r TRANBOFF.ARJ\r");
    ASSERT_TRUE(extract);
    EXPECT_EQ(extract->command, 'X');
    for (const char* other : {"@CLS", "@EXIT", "REM ARJ a -y X.ARJ *.*", "ARJ d X.ARJ", ""})
        EXPECT_FALSE(os::parseArjLine(other)) << other;
}

// A fake archiver that starts a child and ignores the polite request to end: both are killed
// once the time limit and the grace are over, and the half-made archive goes with them.
TEST_F(BatchRunnerTest, AnArchiverPastItsTimeLimitIsEndedWithEverythingItStarted) {
    writeFile(src_ / "A.DBF", "a");
    writeFile(src_ / "arj.exe",
              "#!/bin/sh\ntrap '' TERM\necho half > \"$3\"\necho half > ARJTEMP.\\$00\n"
              "sleep 600 &\necho $! > child.pid\nwait\n");
    fs::permissions(src_ / "arj.exe", fs::perms::owner_all);
    writeFile(src_ / "ARJTEMP.$01", "not this run's");
    auto env = envIn(src_);
    env.timeLimit.base = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(os::runBatchText(kGenerate, env), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(300) + os::kEndGrace + std::chrono::seconds(3));
    EXPECT_GE(took, std::chrono::milliseconds(300));
    const pid_t child = std::stoi(readFile(src_ / "child.pid"));
    // Gone, or a zombie waiting for whoever adopted it.
    const std::string state = readFile("/proc/" + std::to_string(child) + "/stat");
    EXPECT_TRUE(state.empty() || state.find(") Z") != std::string::npos) << state;
    EXPECT_FALSE(fs::exists(src_ / "TRANBOFF.ARJ"));
    EXPECT_FALSE(fs::exists(src_ / "ARJTEMP.$00"));
    EXPECT_TRUE(fs::exists(src_ / "ARJTEMP.$01"));

    // Extraction: the archive stays, nothing is written.
    writeFile(src_ / "arj.exe", "#!/bin/sh\nexec sleep 600\n");
    fs::permissions(src_ / "arj.exe", fs::perms::owner_all);
    writeFile(dst_ / "A.DBF", "a");
    ASSERT_EQ(os::runBatchText("ARJ a -y T.ARJ *.DBF\r\n", envIn(dst_)), 0);
    fs::copy_file(dst_ / "T.ARJ", src_ / "T.ARJ");
    fs::remove(src_ / "A.DBF");
    EXPECT_EQ(os::runBatchText("ARJ x -y T.ARJ\r\n", env), 128 + SIGTERM);
    EXPECT_TRUE(fs::exists(src_ / "T.ARJ"));
    EXPECT_FALSE(fs::exists(src_ / "A.DBF"));
}

// Opening a named pipe would wait for a writer for ever, before any time limit runs.
TEST_F(BatchRunnerTest, ANamedPipeIsNoArchive) {
    ASSERT_EQ(mkfifo((dst_ / "T.ARJ").c_str(), 0600), 0);
    EXPECT_EQ(os::runBatchText("ARJ x -y T.ARJ\r\n", envIn(dst_)), os::kArchiveRefused);
}

TEST(ProcessTimeLimit, GrowsWithTheBytes) {
    const os::ProcessTimeLimit limit;
    EXPECT_EQ(limit.forBytes(0), std::chrono::minutes(2));
    EXPECT_EQ(limit.forBytes(1024 * 1024 * 60), std::chrono::minutes(3));
    EXPECT_EQ(limit.forBytes(512 * 1024), std::chrono::milliseconds(120'500));
}

TEST_F(BatchRunnerTest, ADamagedArchiveLeavesTheTreeUntouched) {
    writeFile(src_ / "A.TXT", std::string(4000, 'a'));
    writeFile(src_ / "B.TXT", std::string(4000, 'b'));
    ASSERT_EQ(os::runBatchText("ARJ a -y T.ARJ *.TXT\r\n", envIn(src_)), 0);
    std::string bytes = readFile(src_ / "T.ARJ");
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 40; ++i) bytes[i] = '\x55';
    writeFile(dst_ / "T.ARJ", bytes);
    writeFile(dst_ / "A.TXT", "mine");
    EXPECT_NE(os::runBatchText("ARJ x -y T.ARJ\r\n@EXIT\r\n", envIn(dst_)), 0);
    EXPECT_EQ(readFile(dst_ / "A.TXT"), "mine");
    EXPECT_FALSE(fs::exists(dst_ / "B.TXT"));
    EXPECT_EQ(tree(dst_).size(), 2u);
}

TEST(ArjListing, IsTrustedOnlyWhenItsEntriesAndCountAgree) {
    const std::string head =
        "Processing archive: T.ARJ\n"
        "------------ ---------- ---------- ----- ----------------- -------------- -----\n";
    const std::string entry1 = "001) BIL/A.DBF\n 11 UNIX 1 1 0.000 26-12-14 18:26:16 -rw-r--r--\n";
    const std::string entry2 = "002) b c.txt\n 11 UNIX 1 1 0.000 26-12-14 18:26:16 -rw-r--r--\n";
    const std::string sep = "------------ ---------- ---------- -----\n";
    EXPECT_EQ(os::parseArjListing(head + entry1 + entry2 + sep + "     2 files  2  2 1.000\n"),
              (std::vector<std::string>{"BIL/A.DBF", "b c.txt"}));
    EXPECT_FALSE(os::parseArjListing(head + entry1 + entry2 + sep + "     3 files  2  2 1.000\n"));
    EXPECT_FALSE(os::parseArjListing(head + entry2 + entry1 + sep + "     2 files  2  2 1.000\n"));
    EXPECT_FALSE(os::parseArjListing(head + entry1 + entry2));
    EXPECT_FALSE(os::parseArjListing("Can't find T.ARJ\n"));
    // Numbers longer than the archiver prints are refused, never converted.
    const std::string twentyDigits = "12345678901234567890";
    EXPECT_FALSE(os::parseArjListing(head + entry1 + sep + twentyDigits + " files  1  1 1.000\n"));
    EXPECT_FALSE(os::parseArjListing(head + entry1 + sep + "     0000000001 files  1  1\n"));
    EXPECT_FALSE(os::parseArjListing(head + twentyDigits + ") A.DBF\n" + sep + " 1 files\n"));
    EXPECT_FALSE(os::parseArjListing(head + entry1 + sep + "      files  1  1 1.000\n"));
}

// The names the archiver will write, read from the headers: only from a whole, sound archive.
TEST_F(BatchRunnerTest, HeaderNamesAreReadOnlyFromASoundArchive) {
    writeFile(src_ / "A.TXT", std::string(3000, 'a'));
    writeFile(src_ / "BIL/b c.txt", "b");
    ASSERT_EQ(os::runBatchText("ARJ a -y -r T.ARJ *.TXT\r\n", envIn(src_)), 0);
    const std::string sound = readFile(src_ / "T.ARJ");
    EXPECT_EQ(os::readArjHeaderNames((src_ / "T.ARJ").string()),
              (std::vector<std::string>{"A.TXT", "BIL/b c.txt"}));

    std::string badCrc = sound;
    badCrc[10] = static_cast<char>(badCrc[10] ^ 0x01);  // inside the main header
    const std::pair<const char*, std::string> unsound[] = {
        {"cut before its end marker", sound.substr(0, sound.size() - 4)},
        {"cut inside a file's data", sound.substr(0, sound.size() / 2)},
        {"a header's CRC wrong", badCrc},
        {"something before the main header", "MZ" + sound},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : unsound) {
        writeFile(dst_ / "U.ARJ", bytes);
        EXPECT_FALSE(os::readArjHeaderNames((dst_ / "U.ARJ").string())) << what;
    }
    EXPECT_FALSE(os::readArjHeaderNames((dst_ / "missing.arj").string()));
}

TEST(ArjEntry, StaysInsideOnlyWithPlainRelativePaths) {
    for (const char* inside : {"A.DBF", "BIL/A.DBF", "a..b/c", "./A.DBF", "BIL\\A.DBF"})
        EXPECT_TRUE(os::arjEntryStaysInside(inside)) << inside;
    for (const char* outside :
         {"../A.DBF", "BIL/../../A.DBF", "..\\A.DBF", "/etc/passwd", "\\A.DBF", "C:A.DBF",
          "C:/A.DBF", "BIL/..", "", "A\nB", ".HIDDEN.TXT", "BIL/.A.DBF", ". ./X", ".. /X", " ../X",
          "BIL/ . ", "BIL//A.DBF"})
        EXPECT_FALSE(os::arjEntryStaysInside(outside)) << outside;
}

}  // namespace

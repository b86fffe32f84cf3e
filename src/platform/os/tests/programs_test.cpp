// Program start with real child processes: shell scripts that record where they ran and what
// they were given.
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "os_fixture.h"
#include "platform/os/share_lock.h"

namespace os_test {
namespace {

class ProgramsTest : public OsTest {
  protected:
    void SetUp() override {
        OsTest::SetUp();
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        fs::create_directories(root_ / "bin");
        ::setenv("PATH", ((root_ / "bin").string() + ":" + savedPath_).c_str(), 1);
        fs::create_directories(root_ / "c/SISTEMA/STK");
        sys_->setLauncherDir((root_ / "c/SISTEMA").string());
        cd(root_ / "c/SISTEMA");
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        OsTest::TearDown();
    }
    // The recorded lines: current directory first, then one argument a line.
    std::vector<std::string> logLines(const fs::path& log) {
        std::vector<std::string> lines;
        std::istringstream in(readFile(log));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool waitForFile(const fs::path& p) {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(p) && !readFile(p).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string savedPath_;
};

TEST_F(ProgramsTest, RunAndWaitGivesTheExitCodeArgumentsAndDirectory) {
    const fs::path log = root_ / "log.txt";
    for (int code : {0, 7, 255}) {
        fs::remove(log);
        writeRecorder(root_ / "c/SISTEMA/Prog.Exe", log, code);
        cd(root_ / "c/SISTEMA/STK");
        EXPECT_EQ(sys_->runAndWait("\\SISTEMA\\PROG.EXE a1  B2"), code);
        EXPECT_EQ(logLines(log),
                  (std::vector<std::string>{(root_ / "c/SISTEMA/STK").string(), "a1", "B2"}));
    }
    // Double quotes keep a blank inside one word, as the system's command lines do.
    fs::remove(log);
    EXPECT_EQ(sys_->runAndWait("\"\\SISTEMA\\PROG.EXE\" \"dois  nomes\" x\"y z\""), 255);
    EXPECT_EQ(logLines(log), (std::vector<std::string>{(root_ / "c/SISTEMA/STK").string(),
                                                       "dois  nomes", "xy z"}));
    writeFile(root_ / "c/SISTEMA/MORTO.EXE", "#!/bin/sh\nkill -9 $$\n");
    fs::permissions(root_ / "c/SISTEMA/MORTO.EXE", fs::perms::owner_all);
    EXPECT_EQ(sys_->runAndWait("MORTO.EXE"), 128 + 9);
}

TEST_F(ProgramsTest, BareNamesAreFoundInLauncherFolderThenCurrentThenPath) {
    const fs::path log = root_ / "log.txt";
    struct Place {
        fs::path file;
        int code;
    } places[] = {
        {root_ / "c/SISTEMA/Tool.exe", 11},      // the launcher's own folder
        {root_ / "c/SISTEMA/STK/TOOL.EXE", 12},  // the current directory
        {root_ / "bin/tool.EXE", 13},            // PATH
    };
    for (const auto& p : places) writeRecorder(p.file, log, p.code);
    cd(root_ / "c/SISTEMA/STK");
    for (const auto& p : places) {
        EXPECT_EQ(sys_->runAndWait("tool.exe"), p.code) << p.file;
        fs::remove(p.file);
    }
    EXPECT_EQ(sys_->runAndWait("tool.exe"), -1);
    EXPECT_FALSE(sys_->startProgram("tool.exe"));
}

TEST_F(ProgramsTest, WhatCannotRunDoesNotStart) {
    writeFile(root_ / "c/SISTEMA/DADOS.EXE", "not a program");  // not executable, no runner
    writeFile(root_ / "c/SISTEMA/STK/XPUR.EXE", "#!/bin/sh\nexit 0\n");
    fs::permissions(root_ / "c/SISTEMA/STK/XPUR.EXE", fs::perms::owner_all);
    for (const char* line : {"DADOS.EXE", "\\XPUR.EXE" /* only in STK */, "\\NADA.EXE", "", "   ",
                             "Q:\\X.EXE", "..\\..\\..\\X.EXE"}) {
        EXPECT_EQ(sys_->runAndWait(line), -1) << line;
        EXPECT_FALSE(sys_->startProgram(line)) << line;
    }
    EXPECT_EQ(fs::current_path(), root_ / "c/SISTEMA");
}

TEST_F(ProgramsTest, ExeFilesThatAreNotRunnableGoThroughTheRunner) {
    const fs::path log = root_ / "log.txt";
    writeRecorder(root_ / "bin/exe-runner", log, 5);
    writeFile(root_ / "c/SISTEMA/PKUNZIP.EXE", "MZ...");
    sys_->setExeRunner("exe-runner --quiet");
    EXPECT_EQ(sys_->runAndWait("PKUNZIP.EXE REMOTO.ZIP -o"), 5);
    EXPECT_EQ(logLines(log), (std::vector<std::string>{(root_ / "c/SISTEMA").string(), "--quiet",
                                                       (root_ / "c/SISTEMA/PKUNZIP.EXE").string(),
                                                       "REMOTO.ZIP", "-o"}));
    // A runnable .EXE still runs directly; the runner only takes the others.
    writeRecorder(root_ / "c/SISTEMA/XBIL.EXE", root_ / "direct.txt", 3);
    EXPECT_EQ(sys_->runAndWait("\\SISTEMA\\XBIL.EXE"), 3);
    // Without a runner no program takes a file that is not runnable.
    writeFile(root_ / "c/SISTEMA/LEIA.TXT", "text");
    EXPECT_EQ(sys_->runAndWait("LEIA.TXT"), -1);
    for (const char* none : {"", "   ", "no-such-runner-here"}) {
        sys_->setExeRunner(none);
        EXPECT_EQ(sys_->runAndWait("PKUNZIP.EXE REMOTO.ZIP -o"), -1) << none;
    }
}

TEST_F(ProgramsTest, NotepadOpensTheTextViewerWithHostPaths) {
    const fs::path log = root_ / "log.txt";
    writeRecorder(root_ / "bin/viewer", log, 0);
    writeFile(root_ / "c/Erros1.txt", "erro");
    sys_->setTextViewer("viewer --wait");
    EXPECT_EQ(sys_->runAndWait("NOTEPAD.EXE c:\\erros1.txt"), 0);
    EXPECT_EQ(logLines(log), (std::vector<std::string>{(root_ / "c/SISTEMA").string(), "--wait",
                                                       (root_ / "c/Erros1.txt").string()}));
    sys_->setTextViewer("no-such-viewer-here");
    EXPECT_EQ(sys_->runAndWait("notepad.exe c:\\erros1.txt"), -1);
}

TEST_F(ProgramsTest, StartProgramDetachesAndInheritsTheDirectory) {
    const fs::path log = root_ / "log.txt";
    writeRecorder(root_ / "c/SISTEMA/XSTKMENU.EXE", log, 0);
    cd(root_ / "c/SISTEMA/STK");
    ASSERT_TRUE(sys_->startProgram("xstkmenu.exe um dois"));
    cd(root_ / "c/SISTEMA");  // the launcher goes back at once
    ASSERT_TRUE(waitForFile(log));
    // Give the script a moment to write its arguments after its directory.
    for (int i = 0; i < 200 && logLines(log).size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(logLines(log),
              (std::vector<std::string>{(root_ / "c/SISTEMA/STK").string(), "um", "dois"}));
    // Nothing is left for the launcher to reap: the program is not its child.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProgramsTest, WaitingPumpsAndTheChildInheritsNoLocks) {
    const fs::path table = root_ / "c/SISTEMA/TABELA.DBF";
    writeFile(table, "dados");
    writeFile(root_ / "c/SISTEMA/ESPERA.EXE", "#!/bin/sh\nsleep 0.2\nexit 4\n");
    fs::permissions(root_ / "c/SISTEMA/ESPERA.EXE", fs::perms::owner_all);
    // A descriptor left inheritable by mistake, holding a table exclusively.
    int fd = ::open(table.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(os::acquireShareMode(fd, true), os::ShareResult::Ok);
    int pumps = 0;
    bool heldAfterClose = true;
    EXPECT_EQ(sys_->runAndWait("ESPERA.EXE",
                               [&] {
                                   if (pumps++ == 0) {
                                       ::close(fd);
                                       heldAfterClose = os::heldExclusivelyElsewhere(table);
                                   }
                               }),
              4);
    EXPECT_GE(pumps, 20);  // about every 2 ms over 200 ms
    EXPECT_FALSE(heldAfterClose);
}

TEST_F(ProgramsTest, AnEndingProgramLeavesNoZombieBehind) {
    const fs::path pidFile = root_ / "pid.txt";
    writeFile(root_ / "c/SISTEMA/ESPERA.EXE",
              "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nsleep 0.1\n");
    fs::permissions(root_ / "c/SISTEMA/ESPERA.EXE", fs::perms::owner_all);
    struct Quit {};
    // The quit comes while the program still runs: the wait is given up, the program is not.
    EXPECT_THROW(sys_->runAndWait("ESPERA.EXE",
                                  [&] {
                                      if (fs::exists(pidFile) && !readFile(pidFile).empty())
                                          throw Quit{};
                                  }),
                 Quit);
    const fs::path proc = "/proc/" + std::to_string(std::stoi(readFile(pidFile)));
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gone = !fs::exists(proc);  // a zombie would keep its /proc entry
    }
    EXPECT_TRUE(gone);
}

TEST_F(ProgramsTest, BatchFilesAreNeverExecutedAsPrograms) {
    const fs::path log = root_ / "log.txt";
    writeRecorder(root_ / "c/SISTEMA/IMP.BAT", log, 0);
    EXPECT_NE(sys_->runAndWait("imp.bat"), 0);
    EXPECT_FALSE(sys_->startProgram("IMP.BAT"));
    EXPECT_FALSE(sys_->startProgram("\\SISTEMA\\imp.bat"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(sys_->runAndWait("NAOHA.BAT"), -1);
}

}  // namespace
}  // namespace os_test

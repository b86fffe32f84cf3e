// One outside program of a batch file: when the wait loop throws while it runs, the program and
// what it started are ended, the program is reaped, and its output file is closed.
#include "platform/os/batch_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "arj_craft.h"

namespace {

namespace fs = std::filesystem;
using arj_craft::readFile;
using arj_craft::writeFile;

size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A pid from a file the script wrote, once the whole line is there; 0 before.
pid_t pidIn(const fs::path& file) {
    const std::string text = readFile(file);
    return text.empty() || text.back() != '\n' ? 0 : std::stoi(text);
}

// Gone, or a zombie waiting for whoever adopted it; waits a little for the signal to land.
bool ended(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        const std::string state = readFile("/proc/" + std::to_string(pid) + "/stat");
        if (state.empty() || state.find(") Z") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(BatchProcess, AWaitLoopThatThrowsLeavesNoProgramRunningNoZombieAndNoOpenFile) {
    std::string pattern = (fs::temp_directory_path() / "batch_processXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // The program starts a child of its own and waits for it, writing output as an archiver
    // does.
    writeFile(dir / "arj.exe",
              "#!/bin/sh\necho listing\nsleep 600 &\necho $! > child.pid\necho $$ > self.pid\n"
              "wait\n");
    fs::permissions(dir / "arj.exe", fs::perms::owner_all);

    for (bool capture : {true, false}) {
        SCOPED_TRACE(capture);
        fs::remove(dir / "child.pid");
        fs::remove(dir / "self.pid");
        const size_t before = openDescriptors();
        pid_t program = 0, child = 0;
        auto pump = [&] {
            // Once both are running, the loop throws (as a Quit in a dialog would unwind).
            program = pidIn(dir / "self.pid");
            child = pidIn(dir / "child.pid");
            if (program && child) throw std::runtime_error("stop");
        };
        EXPECT_THROW(os::runBatchProcess({(dir / "arj.exe").string()}, dir.string(), pump,
                                         std::chrono::minutes(5), capture),
                     std::runtime_error);
        ASSERT_NE(program, 0);
        ASSERT_NE(child, 0);
        // Reaped: no longer this process's child, not even a zombie.
        errno = 0;
        EXPECT_EQ(::waitpid(program, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        EXPECT_EQ(::kill(program, 0), -1);
        EXPECT_TRUE(ended(child));
        EXPECT_EQ(openDescriptors(), before);
    }
    fs::remove_all(dir);
}

}  // namespace

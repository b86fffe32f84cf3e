// `launcher --call NAME` as a process: the audit export with its real dialogs (offscreen), the
// period dialog answered with key presses by a test-only library preloaded into the process,
// then the exit-time backup; unknown names refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "audit_installation.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string err;
};

// Runs the launcher in `cwd` with these arguments and extra environment; waits at most
// `seconds`.
Result runLauncher(const fs::path& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, int seconds = 120) {
    const fs::path errFile = cwd / ".." / "launcher.err";
    std::vector<std::string> all = {LAUNCHER_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            envStrings.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    Result r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return r;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 100) {
        if (waited > seconds * 1000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the launcher did not end";
            return r;
        }
        usleep(100 * 1000);
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = audit_test::AuditInstallation::bytes(errFile);
    return r;
}

TEST(LauncherCall, TheAuditExportRunsWithItsRealDialogsAndTheExitTimeBackup) {
    audit_test::AuditInstallation in;
    in.writeAll();
    const fs::path config = in.root() / "config";
    fs::create_directories(config / "launcher");
    std::ofstream(config / "launcher" / "launcher.conf")
        << "[drives]\nC=" << (in.root() / "c").string() << "\n";

    const Result r =
        runLauncher(in.install(), {"--call", "korvalis"},
                    {"QT_QPA_PLATFORM=offscreen", "LD_PRELOAD=" PERIODO_HOOK,
                     "PERIODO_ANSWER=01032008 31032008", "XDG_CONFIG_HOME=" + config.string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The period typed into the dialog: March 2008.
    const auto open = in.rows("CADTR1");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0][2], "R-0005    ");
    EXPECT_EQ(open[1][2], "R-0001    ");
    EXPECT_EQ(in.rows("CADTP2").size(), 3u);
    EXPECT_EQ(in.rows("CADFOR").size(), 3u);
    EXPECT_EQ(fs::file_size(in.korvalis() / "LEIAME.TXT"), 425u);
    // The exit-time procedure: the backup copy of the module tables and its stamp.
    EXPECT_TRUE(fs::exists(in.root() / "c" / "BACKUPVD" / "DATABACK.MEM"));
    EXPECT_FALSE(fs::exists(in.install() / "Error.log"));
}

TEST(LauncherCall, UnknownOrMissingNamesAreRefused) {
    const fs::path dir = fs::temp_directory_path() / ("launcher_call_" + std::to_string(getpid()));
    fs::create_directories(dir / "inst");
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {{"--call", "GERATXTSOLMARINO"}, "unknown operation \"GERATXTSOLMARINO\""},
        {{"--call", "KORVALIS.EXE"}, "unknown operation"},
        {{"--call"}, "needs one operation name"},
        {{"--call", "KORVALIS", "INDEXACAO"}, "needs one operation name"},
    };
    for (const Case& c : cases) {
        // No display and no settings are needed to refuse.
        const Result r = runLauncher(dir / "inst", c.args, {"QT_QPA_PLATFORM=none"});
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("KORVALIS, INDEXACAO, EXPORTAMASTERMAQ"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(dir / "inst"));
    fs::remove_all(dir);
}

}  // namespace

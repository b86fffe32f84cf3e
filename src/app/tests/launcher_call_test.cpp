// `launcher --call NAME` as a process: the audit export with its real dialogs (offscreen), the
// period dialog answered with key presses by a test-only library preloaded into the process,
// then the exit-time backup; unknown names refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "audit_installation.h"
#include "launcher_process.h"

namespace {

namespace fs = std::filesystem;

using app_test::runLauncher;

TEST(LauncherCall, TheAuditExportRunsWithItsRealDialogsAndTheExitTimeBackup) {
    audit_test::AuditInstallation in;
    in.writeAll();
    const fs::path config = in.root() / "config";
    fs::create_directories(config / "launcher");
    std::ofstream(config / "launcher" / "launcher.conf")
        << "[drives]\nC=" << (in.root() / "c").string() << "\n";

    const app_test::LauncherResult r =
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
        const app_test::LauncherResult r =
            runLauncher(dir / "inst", c.args, {"QT_QPA_PLATFORM=none"});
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("KORVALIS, INDEXACAO, EXPORTAMASTERMAQ"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(dir / "inst"));
    fs::remove_all(dir);
}

}  // namespace

// `launcher --call NAME` as a process: the audit export with its real dialogs (offscreen), the
// period dialog answered with key presses by a test-only library preloaded into the process,
// then the exit-time backup; the exit status of an operation that stops short; unknown names
// refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "audit_installation.h"
#include "launcher_process.h"

namespace {

namespace fs = std::filesystem;

using app_test::runLauncher;

// launcher.conf with drive C: of the installation; returns the folder to use as
// XDG_CONFIG_HOME.
fs::path writeSettings(const audit_test::AuditInstallation& in) {
    const fs::path config = in.root() / "config";
    fs::create_directories(config / "launcher");
    std::ofstream(config / "launcher" / "launcher.conf")
        << "[drives]\nC=" << (in.root() / "c").string() << "\n";
    return config;
}

TEST(LauncherCall, TheAuditExportRunsWithItsRealDialogsAndTheExitTimeBackup) {
    audit_test::AuditInstallation in;
    in.writeAll();
    const fs::path config = writeSettings(in);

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

// 1 with one line on stderr when the operation stops short, 0 when it runs to its end; the
// exit-time backup runs either way.
TEST(LauncherCall, TheExitStatusSaysWhetherTheOperationRanToItsEnd) {
    audit_test::AuditInstallation in;
    in.writeAll();
    const fs::path config = writeSettings(in);
    struct Case {
        const char* name;
        const char* yesNo;  // the answers to the questions
        std::function<void()> setUp;
        int status;
        std::string line;  // the launcher's own line on stderr, "" for none
    };
    const Case cases[] = {
        {"INDEXACAO", "no", [] {}, 1,
         "launcher: operação não concluída: A indexação não foi confirmada."},
        {"INDEXACAO", "yes", [] {}, 0, ""},
        // A file where the folder C:\KORVALIS should be: its stop box, and the end.
        {"KORVALIS", "", [&] { std::ofstream(in.korvalis()) << "não é uma pasta"; }, 1,
         "launcher: operação não concluída: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.yesNo);
        fs::remove_all(in.root() / "c" / "BACKUPVD");
        c.setUp();
        const app_test::LauncherResult r = runLauncher(
            in.install(), {"--call", c.name},
            {"QT_QPA_PLATFORM=offscreen",
             std::string("LD_PRELOAD=") + PERIODO_HOOK + ":" + DLGGET_HOOK,
             "PERIODO_ANSWER=01032008 31032008", std::string("YESNO_ANSWERS=") + c.yesNo,
             "BOX_LOG=" + (in.root() / "boxes.log").string(),
             "XDG_CONFIG_HOME=" + config.string()});
        app_test::expectStatusAndLine(r, c.status, c.line);
        EXPECT_TRUE(fs::exists(in.root() / "c" / "BACKUPVD" / "DATABACK.MEM"));
    }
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

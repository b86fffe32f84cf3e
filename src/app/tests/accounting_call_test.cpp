// `launcher --call EXPORTAMASTERMAQ` as a process (offscreen): the accounting export with its
// real dialogs, answered with key presses by the test-only libraries preloaded into the
// process, against the real SMTP test server on 127.0.0.1; then the exit-time backup.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "accounting_export/tests/export_driver_installation.h"
#include "launcher_process.h"

namespace {

using namespace accounting_test;

using AccountingCall = ExportDriverInstallation;

TEST_F(AccountingCall, TheExportRunsWithItsRealDialogsAndTheArchiveArrives) {
    startServer(config_, {.auth = "login"});
    // launcher.conf holds the password: it lies outside the folders searched for it.
    std::string settings = (fs::temp_directory_path() / "accounting_call_XXXXXX").string();
    ASSERT_NE(::mkdtemp(settings.data()), nullptr);
    fs::create_directories(fs::path(settings) / "launcher");
    std::ofstream(fs::path(settings) / "launcher" / "launcher.conf")
        << "[drives]\nC=" << (root_ / "c").string() << "\n[programs]\nviewer=" << viewer_.string()
        << "\n[mail]\nserver=127.0.0.1\nport=" << server->port() << "\nsender=" << kMailSender
        << "\npassword=" << kMailPassword << "\n";
    const fs::path boxes = root_ / "boxes.log";
    db_->closeAll();

    const app_test::LauncherResult r = app_test::runLauncher(
        install_, {"--call", "EXPORTAMASTERMAQ"},
        {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + PERIODO_HOOK + ":" + DLGGET_HOOK,
         "PERIODO_ANSWER=01032024 31032024",
         "DLGGET_ANSWERS=7|  Escritorio@CONTAB.com.br |Eu@Firma.com.br",
         "BOX_LOG=" + boxes.string(), "XDG_CONFIG_HOME=" + settings});
    fs::remove_all(settings);
    searchForTheSecretIn(r.err);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string archive = "KRIX_01032024_31032024.ZIP";
    EXPECT_EQ(readFile(boxes), "Information|O arquivo C:\\SISTEMA\\MMQ\\" + archive +
                                   " foi enviado para escritorio@contab.com.br\n");
    EXPECT_EQ(mmqFile("DATA.TXT"), "01/03/202431/03/2024");
    EXPECT_EQ(readFile(install_ / "EMPMMQ.MEM").substr(0, 7), "NEMPMMQ");
    EXPECT_EQ(readFile(install_ / "DSTEMAIL.MEM"),
              memText("CDSTEMAIL", "escritorio@contab.com.br"));
    EXPECT_EQ(readFile(install_ / "SEUEMAIL.MEM"), memText("CSEUEMAIL", "eu@firma.com.br"));
    // The message, with the archive whole, through the login.
    EXPECT_TRUE(mmqHas("FMVIM007.TXT"));
    EXPECT_EQ(server->file("message-1.part-1"), mmqFile(archive));
    EXPECT_NE(
        server->file("message-1.headers")
            .find("\nTo: escritorio@contab.com.br\nSubject: " + archive + " (eu@firma.com.br)\n"),
        std::string::npos);
    bool loggedIn = false;
    for (const std::string& line : server->log())
        loggedIn = loggedIn || line.find(std::string(" auth LOGIN ") + kMailSender + " ok") !=
                                   std::string::npos;
    EXPECT_TRUE(loggedIn);
    // The exit-time procedure ran after it.
    EXPECT_TRUE(fs::exists(root_ / "c" / "BACKUPVD" / "DATABACK.MEM"));
    EXPECT_FALSE(fs::exists(install_ / "Error.log"));
}

}  // namespace

// `launcher --call EXPORTAMASTERMAQ` as a process (offscreen): the accounting export with its
// real dialogs, answered with key presses by the test-only libraries preloaded into the
// process, against the real SMTP test server on 127.0.0.1; then the exit-time backup. Its exit
// status says whether the export ran to its end, the server having accepted the mail.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "accounting_export/tests/export_driver_installation.h"
#include "launcher_process.h"

namespace {

using namespace accounting_test;
using testing_support::SmtpTestServer;

class AccountingCall : public ExportDriverInstallation {
  protected:
    void TearDown() override {
        if (!settings_.empty()) fs::remove_all(settings_);
        ExportDriverInstallation::TearDown();
    }

    // launcher.conf with drive C:, the text viewer and `mail` as section [mail]. It holds the
    // password: it lies outside the folders searched for it.
    void writeSettings(const std::string& mail) {
        if (settings_.empty()) {
            std::string dir = (fs::temp_directory_path() / "accounting_call_XXXXXX").string();
            ASSERT_NE(::mkdtemp(dir.data()), nullptr);
            settings_ = dir;
            fs::create_directories(settings_ / "launcher");
        }
        std::ofstream(settings_ / "launcher" / "launcher.conf")
            << "[drives]\nC=" << (root_ / "c").string()
            << "\n[programs]\nviewer=" << viewer_.string() << "\n[mail]\n"
            << mail;
    }
    std::string account(int port) const {
        return "server=127.0.0.1\nport=" + std::to_string(port) + "\nsender=" + kMailSender +
               "\npassword=" + kMailPassword + "\n";
    }

    app_test::LauncherResult call(const std::string& answers) {
        db_->closeAll();
        fs::remove(boxes());
        app_test::LauncherResult r = app_test::runLauncher(
            install_, {"--call", "EXPORTAMASTERMAQ"},
            {"QT_QPA_PLATFORM=offscreen",
             std::string("LD_PRELOAD=") + PERIODO_HOOK + ":" + DLGGET_HOOK,
             "PERIODO_ANSWER=01032024 31032024", "DLGGET_ANSWERS=" + answers,
             "BOX_LOG=" + boxes().string(), "XDG_CONFIG_HOME=" + settings_.string()});
        searchForTheSecretIn(r.err);
        return r;
    }
    fs::path boxes() const { return root_ / "boxes.log"; }

    fs::path settings_;
};

TEST_F(AccountingCall, TheExportRunsWithItsRealDialogsAndTheArchiveArrives) {
    startTlsServer(config_);
    writeSettings(account(server->port()) + "ca_file=" + (serverDir_ / "cert.pem").string() + "\n");

    const app_test::LauncherResult r = call("7|  Escritorio@CONTAB.com.br |Eu@Firma.com.br");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(app_test::launcherLines(r.err).empty()) << r.err;

    const std::string archive = "KRIX_01032024_31032024.ZIP";
    EXPECT_EQ(readFile(boxes()), "Information|O arquivo C:\\SISTEMA\\MMQ\\" + archive +
                                     " foi enviado para escritorio@contab.com.br\n");
    EXPECT_EQ(mmqFile("DATA.TXT"), "01/03/202431/03/2024");
    EXPECT_EQ(readFile(install_ / "EMPMMQ.MEM").substr(0, 7), "NEMPMMQ");
    EXPECT_EQ(readFile(install_ / "DSTEMAIL.MEM"),
              memText("CDSTEMAIL", "escritorio@contab.com.br"));
    EXPECT_EQ(readFile(install_ / "SEUEMAIL.MEM"), memText("CSEUEMAIL", "eu@firma.com.br"));
    // The message, with the archive whole, through the login inside TLS.
    EXPECT_TRUE(mmqHas("FMVIM007.TXT"));
    EXPECT_EQ(server->file("message-1.part-1"), mmqFile(archive));
    EXPECT_NE(
        server->file("message-1.headers")
            .find("\nTo: escritorio@contab.com.br\nSubject: " + archive + " (eu@firma.com.br)\n"),
        std::string::npos);
    bool loggedIn = false;
    for (const std::string& line : server->log())
        loggedIn = loggedIn || line.find(std::string(" auth LOGIN ") + kMailSender + " ok tls=1") !=
                                   std::string::npos;
    EXPECT_TRUE(loggedIn);
    // The exit-time procedure ran after it.
    EXPECT_TRUE(fs::exists(root_ / "c" / "BACKUPVD" / "DATABACK.MEM"));
    EXPECT_FALSE(fs::exists(install_ / "Error.log"));
}

// 0 only when the server accepted the mail; 1 with one line on stderr for every other end,
// the exit-time backup run all the same.
TEST_F(AccountingCall, TheExitStatusSaysWhetherTheExportRanToItsEnd) {
    const std::string office = "escritorio@contab.com.br";
    const std::string notSent =
        "O arquivo C:\\SISTEMA\\MMQ\\KRIX_01032024_31032024.ZIP não foi "
        "enviado para " +
        office + ". ";
    std::unique_ptr<testing_support::ClosedPort> closed;
    struct Case {
        const char* what;
        std::function<void()> setUp;  // the server and the settings
        std::string answers;
        int status;
        std::string line;  // the launcher's line on stderr, "" for none
    };
    const std::vector<Case> cases = {
        {"sent through a server without TLS, the plain login allowed",
         [&] {
             startServer(config_, {.auth = "login"});
             writeSettings(account(server->port()) + "allow_plain_login=yes\n");
         },
         "7|" + office + "|eu@firma.com.br", 0, ""},
        {"a password, and a server that offers no STARTTLS",
         [&] {
             startServer(config_, {.auth = "login"});
             writeSettings(account(server->port()));
         },
         "7|" + office + "|eu@firma.com.br", 1,
         "launcher: operação não concluída: " + notSent +
             "O servidor de e-mail 127.0.0.1 não oferece conexão criptografada (STARTTLS), e a "
             "senha só é enviada por conexão criptografada. Nada foi enviado."},
        {"nobody listens",
         [&] {
             closed = std::make_unique<testing_support::ClosedPort>();
             writeSettings(account(closed->port()));
         },
         "7|" + office + "|eu@firma.com.br", 1,
         "launcher: operação não concluída: " + notSent +
             "Não foi possível conectar ao servidor de e-mail 127.0.0.1, porta "},
        {"an office address that names a second one", [&] { writeSettings(""); },
         "7|contabil@escritorio.example,espiao", 1,
         "launcher: operação não concluída: Endereço de e-mail inválido. "
         "(contabil@escritorio.example,espiao)"},
        {"no company code", [&] { writeSettings(""); }, "0", 1,
         "launcher: operação não concluída: Nenhum código da empresa foi informado."},
        {"Quit in the error dialog: an export table cannot be made",
         [&] {
             writeSettings("");
             fs::remove(mmq() / "SRC.DBF");
             fs::create_directories(mmq() / "SRC.DBF");
         },
         "7", 1, "launcher: programa encerrado: Quit no diálogo de erro: DBFCDX/"},
        {"a fatal validation: a client's CNPJ is invalid",
         [&] {
             fs::remove_all(mmq());
             writeSettings("");
             write(booksWithAnInvalidCnpj());
         },
         "7", 1, "launcher: programa encerrado: accounting export: validation failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.reset();
        fs::remove_all(serverDir_);
        fs::create_directories(serverDir_);
        fs::remove_all(root_ / "c" / "BACKUPVD");
        c.setUp();
        const app_test::LauncherResult r = call(c.answers);
        app_test::expectStatusAndLine(r, c.status, c.line);
        EXPECT_TRUE(fs::exists(root_ / "c" / "BACKUPVD" / "DATABACK.MEM"));
        if (server) {
            bool auth = false;
            for (const std::string& line : server->log())
                auth = auth || line.find(" auth ") != std::string::npos;
            EXPECT_EQ(auth, c.status == 0);  // the login only where it was allowed
        }
    }
}

}  // namespace

// The archive-and-mail step end to end: the ZIP archive of the export's text files read back by
// Debian's unzip, mailed to a real SMTP server on 127.0.0.1 whose own mail parser takes the
// message apart, and every way it can fail shown to the user as not sent.
#include "accounting_export/archive_and_mail.h"

#include <chrono>

#include "mail_fixture.h"
#include "support/command_output.h"

namespace {

using namespace accounting_test;
using testing_support::commandOutput;
using testing_support::SmtpTestServer;

const std::string kMarch = "KRIX_01032008_31032008.ZIP";

class ArchiveAndMailTest : public MailFixture {
  protected:
    // Writes the text files into .\MMQ and hands them over as the export lists them.
    std::vector<std::string> texts(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> list;
        for (const auto& [name, content] : files) {
            writeText(name, content);
            list.push_back(".\\MMQ\\" + name);
        }
        return list;
    }
    bool send(const std::vector<std::string>& files, const std::string& name = kMarch) {
        return accounting::archiveAndMail(ctx(), name, files, kOffice, kOwn);
    }
    std::string zip(const std::string& name = kMarch) const {
        return "'" + (dir / "MMQ" / name).string() + "'";
    }
    std::vector<std::string> waits(const std::string& name = kMarch) const {
        const std::string full = fullPath("\\MMQ\\" + name);
        return {"wait|Aguarde|Gerando arquivo " + full,
                "wait|Aguarde|Enviando o arquivo " + full + " para " + kOffice};
    }
};

TEST_F(ArchiveAndMailTest, ArchiveNameCarriesThePeriod) {
    EXPECT_EQ(
        accounting::archiveName(rt::Date::fromYmd(2008, 3, 1), rt::Date::fromYmd(2008, 3, 31)),
        kMarch);
    EXPECT_EQ(
        accounting::archiveName(rt::Date::fromYmd(2009, 12, 5), rt::Date::fromYmd(2010, 1, 9)),
        "KRIX_05122009_09012010.ZIP");
}

// A server of the office's own network without TLS, where [mail] allows the plain login.
TEST_F(ArchiveAndMailTest, WithAPlainLoginAllowedTheArchiveArrivesByteForByte) {
    startServer({.auth = "login"});
    config.set("mail", "allow_plain_login", "yes");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"DATA.TXT", "01/03/200831/03/2008"},
        {"SRC.TXT", std::string(3000, 'S') + "\r\n\x1A"},
        {"MATER.TXT", "M\r\n\x1A"},
        {"ESTIN000.TXT", "E\r\n\x1A"},
        {"FMVIM000.TXT", std::string(100000, 'F') + "\r\n\x1A"},
    };
    ASSERT_TRUE(send(texts(files)));
    EXPECT_EQ(ui.transcript(), waits());

    int status = -1;
    std::string test = commandOutput("unzip -t " + zip(), &status);
    EXPECT_EQ(status, 0) << test;
    EXPECT_EQ(commandOutput("unzip -Z1 " + zip()),
              "MMQ/DATA.TXT\nMMQ/SRC.TXT\nMMQ/MATER.TXT\nMMQ/ESTIN000.TXT\nMMQ/FMVIM000.TXT\n");
    for (const auto& [name, content] : files)
        EXPECT_EQ(commandOutput("unzip -p " + zip() + " MMQ/" + name), content) << name;

    EXPECT_EQ(serverLog("auth"),
              std::vector<std::string>{std::string("1 auth LOGIN ") + kSender + " ok tls=0"});
    EXPECT_EQ(serverLog("mail"),
              std::vector<std::string>{std::string("1 mail ") + kSender + " tls=0 auth=1"});
    EXPECT_EQ(serverLog("rcpt"),
              std::vector<std::string>{std::string("1 rcpt ") + kOffice + " tls=0 auth=1"});
    EXPECT_EQ(serverLog("part"), std::vector<std::string>{"1 part 1 " + kMarch});
    EXPECT_EQ(server->file("message-1.part-1"), readFile(dir / "MMQ" / kMarch));
    EXPECT_EQ(server->file("message-1.body"), "Arquivo para importação pelo sistema Mastermaq\n");
    // The listed header lines first, in order; no Cc without copy recipients.
    std::string headers = server->file("message-1.headers");
    EXPECT_EQ(headers.find("Date: "), 0u) << headers;
    EXPECT_NE(headers.find(std::string("\nFrom: ") + kSender + "\nTo: " + kOffice +
                           "\nSubject: " + kMarch + " (" + kOwn + ")\n"),
              std::string::npos)
        << headers;
    EXPECT_EQ(headers.find("Cc:"), std::string::npos);
}

TEST_F(ArchiveAndMailTest, SamePeriodReplacesItsArchiveAndOtherPeriodsStay) {
    startServer({.auth = "none"});
    // Every table empty: the period file alone.
    ASSERT_TRUE(send(texts({{"DATA.TXT", "01/03/200831/03/2008"}})));
    EXPECT_EQ(commandOutput("unzip -Z1 " + zip()), "MMQ/DATA.TXT\n");
    const std::string february = "KRIX_01022008_29022008.ZIP";
    ASSERT_TRUE(send(texts({{"DATA.TXT", "01/02/200829/02/2008"}}), february));

    ASSERT_TRUE(send(texts({{"DATA.TXT", "01/03/200831/03/2008"}, {"SRC.TXT", "novo\r\n\x1A"}})));
    EXPECT_EQ(commandOutput("unzip -Z1 " + zip()), "MMQ/DATA.TXT\nMMQ/SRC.TXT\n");
    EXPECT_EQ(commandOutput("unzip -p " + zip() + " MMQ/SRC.TXT"), "novo\r\n\x1A");
    EXPECT_EQ(commandOutput("unzip -p " + zip(february) + " MMQ/DATA.TXT"), "01/02/200829/02/2008");
    EXPECT_EQ(server->file("message-3.part-1"), readFile(dir / "MMQ" / kMarch));
    EXPECT_TRUE(ui.callsOf("stop").empty());
}

TEST_F(ArchiveAndMailTest, AtTheRootOfItsDrive) {
    // Drive D: is the installation directory itself: the full path reads "D:\\MMQ\...".
    installationAsDriveRoot();
    startServer({.auth = "none"});
    ASSERT_TRUE(send(texts({{"DATA.TXT", "01/03/200831/03/2008"}})));
    EXPECT_EQ(ui.transcript(),
              (std::vector<std::string>{
                  "wait|Aguarde|Gerando arquivo D:\\\\MMQ\\" + kMarch,
                  "wait|Aguarde|Enviando o arquivo D:\\\\MMQ\\" + kMarch + " para " + kOffice}));
    EXPECT_EQ(server->file("message-1.part-1"), readFile(dir / "MMQ" / kMarch));
}

TEST_F(ArchiveAndMailTest, StartTlsWithTheConfiguredCertificate) {
    ASSERT_TRUE(makeCertificate());
    startServer({.auth = "login",
                 .certFile = (serverDir / "cert.pem").string(),
                 .keyFile = (serverDir / "key.pem").string()});
    config.set("mail", "ca_file", (serverDir / "cert.pem").string());
    ASSERT_TRUE(send(texts({{"DATA.TXT", "01/03/200831/03/2008"}})));
    EXPECT_EQ(ui.transcript(), waits());
    // The credentials crossed once, inside TLS.
    EXPECT_EQ(serverLog("auth"),
              std::vector<std::string>{std::string("1 auth LOGIN ") + kSender + " ok tls=1"});
    EXPECT_EQ(serverLog("data"), std::vector<std::string>{"1 data 1 tls=1 auth=1"});
    EXPECT_EQ(server->file("message-1.part-1"), readFile(dir / "MMQ" / kMarch));
}

TEST_F(ArchiveAndMailTest, EveryFailureIsShownAndNothingClaimsSuccess) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string reason;  // the second line of the box, after "não foi enviado para ..."
        bool archived = true;
    };
    std::unique_ptr<testing_support::ClosedPort> closed;
    std::unique_ptr<testing_support::SilentServer> silent;
    const std::vector<Case> cases = {
        {"no listener",
         [&] {
             closed = std::make_unique<testing_support::ClosedPort>();
             configure(closed->port());
         },
         "Não foi possível conectar ao servidor de e-mail 127.0.0.1, porta "},
        {"a server that never answers",
         [&] {
             silent = std::make_unique<testing_support::SilentServer>();
             configure(silent->port());
         },
         "O servidor de e-mail 127.0.0.1 não respondeu dentro do tempo limite (3 segundos)."},
        {"a password, and a server without encryption", [&] { startServer({.auth = "login"}); },
         "O servidor de e-mail 127.0.0.1 não oferece conexão criptografada (STARTTLS), e a senha "
         "só é enviada por conexão criptografada. Nada foi enviado."},
        {"sender refused", [&] { startServer({.auth = "none", .refuseSender = kSender}); },
         std::string("O servidor de e-mail recusou o remetente ") + kSender +
             ".\nResposta do servidor: 550 5.7.1 Sender refused"},
        {"recipient refused", [&] { startServer({.auth = "none", .refuseRecipient = kOffice}); },
         std::string("O servidor de e-mail recusou o destinatário ") + kOffice +
             ".\nResposta do servidor: 550 5.1.1 Recipient refused"},
        {"too large, as the server said on MAIL FROM with SIZE",
         [&] { startServer({.auth = "none", .sizeLimit = 100}); },
         "O servidor de e-mail recusou a mensagem por causa do tamanho.\nResposta do servidor: "
         "552 Error: message size exceeds fixed maximum message size"},
        {"too large, as the server said after the message",
         [&] { startServer({.auth = "none", .messageReply = "552 5.3.4 Message too big"}); },
         "O servidor de e-mail recusou a mensagem por causa do tamanho.\nResposta do servidor: "
         "552 5.3.4 Message too big"},
        {"message refused",
         [&] { startServer({.auth = "none", .messageReply = "554 5.7.1 Spam"}); },
         "O servidor de e-mail recusou a mensagem.\nResposta do servidor: 554 5.7.1 Spam"},
        {"certificate not trusted",
         [&] {
             ASSERT_TRUE(makeCertificate());
             startServer({.auth = "login",
                          .certFile = (serverDir / "cert.pem").string(),
                          .keyFile = (serverDir / "key.pem").string()});
         },
         "Não foi possível estabelecer a conexão segura com o servidor de e-mail 127.0.0.1 "
         "(certificado não confirmado ou TLS recusado)."},
        {"no account configured", [] {},
         "O servidor de e-mail não está configurado (launcher.conf, seção [mail])."},
        {"archive not made", [&] { startServer({.auth = "none"}); },
         "O arquivo compactado não pôde ser gerado.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.calls.clear();
        server.reset();
        fs::remove_all(serverDir);
        fs::create_directories(serverDir);
        config = rt::Config::parse("[drives]\nC=" + (base / "c").string() + "\n");
        fs::remove_all(dir / "MMQ");
        fs::create_directories(dir / "MMQ");
        c.setUp();
        std::vector<std::string> files = texts({{"DATA.TXT", "01/03/200831/03/2008"}});
        if (!c.archived) files.push_back(".\\MMQ\\SUMIU.TXT");  // listed, but gone meanwhile

        auto start = std::chrono::steady_clock::now();
        std::string told;
        EXPECT_FALSE(accounting::archiveAndMail(ctx(), kMarch, files, kOffice, kOwn, &told));
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(5));

        const std::string full = fullPath("\\MMQ\\" + kMarch);
        std::vector<std::string> expected = waits();
        if (!c.archived) expected.resize(1);
        std::vector<std::string> transcript = ui.transcript();
        ASSERT_EQ(transcript.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(transcript[i], expected[i]);
        const std::string box = std::string("stop|Atenção|O arquivo ") + full +
                                " não foi enviado para " + kOffice + ".\n" + c.reason;
        EXPECT_EQ(transcript.back().substr(0, box.size()), box) << transcript.back();
        EXPECT_EQ("stop|Atenção|" + told, transcript.back());
        EXPECT_TRUE(serverLog("auth").empty());
        EXPECT_EQ(fs::exists(dir / "MMQ" / kMarch), c.archived);
        EXPECT_TRUE(serverLog("data").empty());
        if (!c.archived) {
            EXPECT_TRUE(serverLog("connect").empty());
        }
        if (silent) {
            EXPECT_GE(took, std::chrono::milliseconds(2800));
            silent.reset();
        }
    }
}

}  // namespace

// VDMAIL with its defaults, copy recipients and files, against the real SMTP test server.
#include "accounting_export/vdmail.h"

#include <fstream>

#include "mail_fixture.h"

namespace {

using namespace accounting_test;

using VdmailTest = MailFixture;

TEST_F(VdmailTest, LeftOutArgumentsTakeTheirDefaults) {
    startServer({.auth = "none"});
    config.set("mail", "default_recipient", "suporte@vordana.com.br");
    std::vector<std::string> hourglass;  // the message sent while it is on
    ui.onBusy = [&](bool on) {
        hourglass.push_back(std::string(on ? "on" : "off") +
                            (server->hasFile("message-1.eml") ? " sent" : ""));
    };
    accounting::MailOutcome outcome = accounting::VDMAIL(ctx());
    ASSERT_TRUE(outcome.sent) << outcome.smtp.detail;
    EXPECT_EQ(hourglass, (std::vector<std::string>{"on", "off sent"}));
    EXPECT_EQ(serverLog("rcpt"),
              std::vector<std::string>{"1 rcpt suporte@vordana.com.br tls=0 auth=0"});
    EXPECT_EQ(server->file("message-1.body"), "VDMAIL\n");
    EXPECT_TRUE(serverLog("part").empty());
    std::string headers = server->file("message-1.headers");
    EXPECT_NE(headers.find("\nTo: suporte@vordana.com.br\nSubject: \n"), std::string::npos)
        << headers;
    EXPECT_TRUE(ui.calls.empty());  // VDMAIL itself shows nothing
}

TEST_F(VdmailTest, CopiesAndFilesMissingOrEmptyLeftOut) {
    startServer({.auth = "login"});
    config.set("mail", "allow_plain_login", "yes");
    writeText("A.TXT", "conteudo A");
    writeText("VAZIO.TXT", "");
    fs::create_directories(base / "c" / "OUTRA");
    std::ofstream(base / "c" / "OUTRA" / "B.ZIP", std::ios::binary) << std::string("PK\3\4\0", 5);
    accounting::MailOutcome outcome =
        accounting::VDMAIL(ctx(), std::vector<std::string>{"um@a.com.br", "dois@b.com.br"},
                           std::vector<std::string>{"copia@c.com.br"}, "Assunto", "Texto",
                           std::vector<std::string>{".\\MMQ\\A.TXT", ".\\MMQ\\FALTA.TXT",
                                                    ".\\MMQ\\VAZIO.TXT", "C:\\OUTRA\\B.ZIP"});
    ASSERT_TRUE(outcome.sent) << outcome.smtp.detail;
    EXPECT_TRUE(outcome.smtp.authenticated);
    EXPECT_EQ(serverLog("rcpt"), (std::vector<std::string>{"1 rcpt um@a.com.br tls=0 auth=1",
                                                           "1 rcpt dois@b.com.br tls=0 auth=1",
                                                           "1 rcpt copia@c.com.br tls=0 auth=1"}));
    EXPECT_EQ(serverLog("part"), (std::vector<std::string>{"1 part 1 A.TXT", "1 part 2 B.ZIP"}));
    EXPECT_EQ(server->file("message-1.part-1"), "conteudo A");
    EXPECT_EQ(server->file("message-1.part-2"), std::string("PK\3\4\0", 5));
    std::string headers = server->file("message-1.headers");
    EXPECT_NE(headers.find("\nTo: um@a.com.br, dois@b.com.br\nCc: copia@c.com.br\nSubject: "
                           "Assunto\n"),
              std::string::npos)
        << headers;
}

TEST_F(VdmailTest, NothingGoesOutWithoutAccountRecipientOrCleanValues) {
    startServer({.auth = "none"});
    struct Case {
        const char* what;
        std::function<accounting::MailOutcome()> call;
        accounting::MailOutcome::Problem problem;
    };
    using P = accounting::MailOutcome::Problem;
    const std::vector<std::string> one{"um@a.com.br"};
    const Case cases[] = {
        {"no recipient and no default", [&] { return accounting::VDMAIL(ctx()); }, P::NoRecipient},
        {"line break in the subject",
         [&] { return accounting::VDMAIL(ctx(), one, {}, "KRIX\r\nBcc: x@y.z"); }, P::BadValue},
        {"line break in an address",
         [&] { return accounting::VDMAIL(ctx(), std::vector<std::string>{"a@b.c\r\nRSET"}); },
         P::BadValue},
        {"blank inside a copy address",
         [&] { return accounting::VDMAIL(ctx(), one, std::vector<std::string>{"a@b.c NOTIFY=x"}); },
         P::BadValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        accounting::MailOutcome outcome = c.call();
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(outcome.problem, c.problem);
    }
    EXPECT_TRUE(serverLog("connect").empty());
}

TEST_F(VdmailTest, TheAccountFromTheSettings) {
    using accounting::mailAccount;
    rt::Config c = rt::Config::parse(
        "[mail]\nserver = smtp.vordana.com.br\nsender=envio@vordana.com.br\npassword=x y\n");
    std::optional<net::SmtpAccount> a = mailAccount(c);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->server, "smtp.vordana.com.br");
    EXPECT_EQ(a->port, 25);  // left out
    EXPECT_EQ(a->sender, "envio@vordana.com.br");
    EXPECT_EQ(a->password, "x y");
    EXPECT_EQ(a->caFile, "");
    EXPECT_FALSE(a->allowPlainLogin);  // left out: no login in the clear
    for (const auto& [value, allowed] : std::vector<std::pair<const char*, bool>>{{"yes", true},
                                                                                  {" YES ", true},
                                                                                  {"no", false},
                                                                                  {"sim", false},
                                                                                  {"1", false},
                                                                                  {"", false}}) {
        c.set("mail", "allow_plain_login", value);
        EXPECT_EQ(mailAccount(c)->allowPlainLogin, allowed) << value;
    }
    c.set("mail", "port", "587");
    c.set("mail", "ca_file", "/etc/ssl/escritorio.pem");
    EXPECT_EQ(mailAccount(c)->port, 587);
    EXPECT_EQ(mailAccount(c)->caFile, "/etc/ssl/escritorio.pem");
    c.set("mail", "port", "");
    EXPECT_EQ(mailAccount(c)->port, 25);
    for (const char* bad : {"0", "65536", "25a", "-1"}) {
        c.set("mail", "port", bad);
        EXPECT_FALSE(mailAccount(c)) << bad;
    }
    EXPECT_FALSE(mailAccount(rt::Config::parse("[mail]\nsender=a@b.c\n")));
    EXPECT_FALSE(mailAccount(rt::Config::parse("[mail]\nserver=h\n")));
}

}  // namespace

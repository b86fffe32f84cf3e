// The SMTP client against a real server on 127.0.0.1 (Debian's aiosmtpd, see
// tests/support/smtp_test_server.py): login offered, not offered and refused, no login without
// TLS, STARTTLS with a certificate trusted or not, refusals by stage, SMTPUTF8, time-outs, and
// the server that cannot be reached.
#include "platform/net/smtp_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/net/mail_message.h"
#include "support/secret_search.h"
#include "support/smtp_test_server.h"

namespace {

namespace fs = std::filesystem;
using testing_support::SmtpTestServer;

const char* kSender = "remetente@vordana.com.br";
const char* kPassword = "s3nh4-Secreta!";

class SmtpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!SmtpTestServer::available()) GTEST_SKIP() << "python3-aiosmtpd not installed";
        std::string pattern = (fs::temp_directory_path() / "smtpXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        server_.reset();
        if (dir_.empty()) return;
        testing_support::expectSecretNowhere(kPassword, dir_);
        fs::remove_all(dir_);
    }

    void start(SmtpTestServer::Options o) {
        o.user = kSender;
        o.password = kPassword;
        server_ = std::make_unique<SmtpTestServer>(dir_.string(), o);
    }
    net::SmtpAccount account(int port) const {
        net::SmtpAccount a;
        a.server = "127.0.0.1";
        a.port = port;
        a.sender = kSender;
        a.password = kPassword;
        return a;
    }
    static std::string message(const std::vector<std::string>& to) {
        net::MailMessage m;
        m.from = kSender;
        m.to = to;
        m.subject = "teste";
        m.body = "linha\n.linha com ponto\n..duas";
        m.attachments = {{"A.ZIP", std::string(100000, 'z') + "\r\n.\r\n"}};
        return *m.compose();
    }
    std::vector<std::string> log() const { return server_->log(); }
    // Log lines of one kind ("2 auth ...": kind "auth").
    std::vector<std::string> events(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& line : log())
            if (line.find(" " + kind) == line.find(' ')) out.push_back(line);
        return out;
    }

    fs::path dir_;
    std::unique_ptr<SmtpTestServer> server_;
};

// With a password the credentials go only inside TLS: a server without STARTTLS gets nothing
// after its EHLO, unless the account allows a plain login (a LAN server without TLS).
TEST_F(SmtpClientTest, APasswordNeverCrossesAnOpenConnectionUnlessAllowed) {
    for (const char* auth : {"login", "none"}) {
        SCOPED_TRACE(auth);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        start({.auth = auth});
        net::SmtpResult r =
            net::SmtpClient(account(server_->port()))
                .send({"escritorio@contab.com.br"}, message({"escritorio@contab.com.br"}));
        EXPECT_FALSE(r.sent);
        EXPECT_EQ(r.failure, net::SmtpFailure::NoEncryption) << r.detail;
        EXPECT_EQ(events("connect").size(), 1u);
        EXPECT_EQ(events("ehlo").size(), 1u);
        EXPECT_TRUE(events("auth").empty());
        EXPECT_TRUE(events("mail").empty());
        server_.reset();
    }

    fs::remove_all(dir_);
    fs::create_directories(dir_);
    start({.auth = "login"});
    net::SmtpAccount plain = account(server_->port());
    plain.allowPlainLogin = true;
    const std::string text = message({"escritorio@contab.com.br", "copia@firma.com.br"});
    net::SmtpResult r =
        net::SmtpClient(plain).send({"escritorio@contab.com.br", "copia@firma.com.br"}, text);
    ASSERT_TRUE(r.sent) << r.detail;
    EXPECT_TRUE(r.authenticated);
    EXPECT_EQ(events("connect").size(), 1u);
    EXPECT_EQ(events("auth"),
              std::vector<std::string>{std::string("1 auth LOGIN ") + kSender + " ok tls=0"});
    EXPECT_EQ(events("mail"),
              std::vector<std::string>{std::string("1 mail ") + kSender + " tls=0 auth=1"});
    EXPECT_EQ(events("rcpt"),
              (std::vector<std::string>{"1 rcpt escritorio@contab.com.br tls=0 auth=1",
                                        "1 rcpt copia@firma.com.br tls=0 auth=1"}));
    // Dot-stuffing undone by the server: byte for byte what was handed over.
    EXPECT_EQ(server_->file("message-1.eml"), text);
}

TEST_F(SmtpClientTest, WithoutLoginWhenNoneIsOfferedOrItIsRefused) {
    struct Case {
        const char* auth;
        bool password;
        size_t connections;
        const char* firstAuth;  // the first session's auth event, "" for none
    };
    const Case cases[] = {
        {"none", true, 1, ""},
        // Refused: a second connection without credentials carries the message.
        {"refuse", true, 2, " refused tls=0"},
        // No password: nothing to protect, the server is used as it is.
        {"login", false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.auth);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        start({.auth = c.auth});
        net::SmtpAccount a = account(server_->port());
        a.allowPlainLogin = true;
        if (!c.password) a.password.clear();
        net::SmtpResult r = net::SmtpClient(a).send({"escritorio@contab.com.br"},
                                                    message({"escritorio@contab.com.br"}));
        ASSERT_TRUE(r.sent) << r.detail;
        EXPECT_FALSE(r.authenticated);
        EXPECT_EQ(events("connect").size(), c.connections);
        std::vector<std::string> auth = events("auth");
        if (*c.firstAuth) {
            EXPECT_EQ(auth, std::vector<std::string>{std::string("1 auth LOGIN ") + kSender +
                                                     c.firstAuth});
        } else {
            EXPECT_TRUE(auth.empty());
        }
        const std::string session = std::to_string(c.connections);
        EXPECT_EQ(events("data"), std::vector<std::string>{session + " data 1 tls=0 auth=0"});
    }
}

TEST_F(SmtpClientTest, StartTlsFirstAndTheCertificateChecked) {
    if (!SmtpTestServer::makeCertificate(dir_.string())) GTEST_SKIP() << "openssl missing";
    start({.auth = "login",
           .certFile = (dir_ / "cert.pem").string(),
           .keyFile = (dir_ / "key.pem").string()});
    net::SmtpAccount a = account(server_->port());

    // Not trusted by the system's store: nothing is sent, and the credentials never left.
    net::SmtpResult untrusted = net::SmtpClient(a).send({"x@y.z"}, message({"x@y.z"}));
    EXPECT_FALSE(untrusted.sent);
    EXPECT_EQ(untrusted.failure, net::SmtpFailure::Tls) << untrusted.detail;
    EXPECT_TRUE(events("auth").empty());
    EXPECT_TRUE(events("mail").empty());

    a.caFile = (dir_ / "cert.pem").string();
    net::SmtpResult r = net::SmtpClient(a).send({"x@y.z"}, message({"x@y.z"}));
    ASSERT_TRUE(r.sent) << r.detail;
    EXPECT_TRUE(r.authenticated);
    std::vector<std::string> auth = events("auth");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_NE(auth[0].find(" ok tls=1"), std::string::npos) << auth[0];
    std::vector<std::string> data = events("data");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_NE(data[0].find("tls=1 auth=1"), std::string::npos);
}

// What the server refused, from the stage and the reply: 552 is a size refusal on MAIL with
// SIZE= and after the message, and a refusal of that stage anywhere else.
TEST_F(SmtpClientTest, RefusalsSayWhatWasRefused) {
    using F = net::SmtpFailure;
    struct Case {
        const char* what;
        SmtpTestServer::Options server;
        F failure;
        std::string reply;
        const char* refused = "";
    };
    const Case cases[] = {
        {"sender", {.refuseSender = kSender}, F::SenderRefused, "550 5.7.1 Sender refused"},
        {"recipient",
         {.refuseRecipient = "nao@existe.com.br"},
         F::RecipientRefused,
         "550 5.1.1 Recipient refused",
         "nao@existe.com.br"},
        // The message is larger than the SIZE the server offers: refused on MAIL.
        {"size announced",
         {.sizeLimit = 50000},
         F::SizeRefused,
         "552 Error: message size exceeds fixed maximum message size"},
        {"size after the message",
         {.messageReply = "552 5.3.4 Message too big for system"},
         F::SizeRefused,
         "552 5.3.4 Message too big for system"},
        {"message",
         {.messageReply = "554 5.6.0 Message refused"},
         F::MessageRefused,
         "554 5.6.0 Message refused"},
        {"message for now",
         {.messageReply = "452 4.3.1 Insufficient storage"},
         F::MessageRefused,
         "452 4.3.1 Insufficient storage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        start(c.server);
        net::SmtpAccount a = account(server_->port());
        a.password.clear();
        net::SmtpResult r = net::SmtpClient(a).send({"sim@existe.com.br", "nao@existe.com.br"},
                                                    message({"sim@existe.com.br"}));
        EXPECT_FALSE(r.sent);
        EXPECT_EQ(r.failure, c.failure) << r.detail;
        EXPECT_EQ(r.serverReply, c.reply);
        EXPECT_EQ(r.refusedAddress, c.refused);
        EXPECT_TRUE(events("data").empty());
        server_.reset();
    }
}

// An address with letters outside ASCII is named to the server only when it offers SMTPUTF8.
// An address with letters outside ASCII is named to the server only when it offers SMTPUTF8;
// behind STARTTLS, the offer made inside TLS decides.
TEST_F(SmtpClientTest, AnAddressOutsideAsciiNeedsSmtpUtf8) {
    const std::string office = "contábil@escritorio.example";
    for (bool tls : {false, true}) {
        for (bool offered : {false, true}) {
            SCOPED_TRACE(std::string(tls ? "TLS, " : "") + (offered ? "offered" : "not offered"));
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            net::SmtpAccount a = account(0);
            if (tls) {
                ASSERT_TRUE(SmtpTestServer::makeCertificate(dir_.string()));
                start({.auth = "login",
                       .certFile = (dir_ / "cert.pem").string(),
                       .keyFile = (dir_ / "key.pem").string(),
                       .smtputf8 = offered});
                a.caFile = (dir_ / "cert.pem").string();
            } else {
                start({.smtputf8 = offered});
                a.password.clear();
            }
            a.port = server_->port();
            net::SmtpResult r = net::SmtpClient(a).send({office}, message({office}));
            if (!offered) {
                EXPECT_FALSE(r.sent);
                EXPECT_EQ(r.failure, net::SmtpFailure::NeedsUtf8) << r.detail;
                EXPECT_EQ(r.refusedAddress, office);
                EXPECT_TRUE(events("mail").empty());
                EXPECT_TRUE(events("rcpt").empty());
            } else {
                ASSERT_TRUE(r.sent) << r.detail;
                const std::string state = tls ? " tls=1 auth=1" : " tls=0 auth=0";
                EXPECT_EQ(events("mail"), std::vector<std::string>{std::string("1 mail ") +
                                                                   kSender + state + " SMTPUTF8"});
                EXPECT_EQ(events("rcpt"), std::vector<std::string>{"1 rcpt " + office + state});
            }
            server_.reset();
        }
    }
}

TEST_F(SmtpClientTest, AddressesThatCouldAddCommandsNeverReachTheServer) {
    start({.auth = "none"});
    net::SmtpAccount a = account(server_->port());
    for (const std::string& bad : {std::string("a@b.c\r\nRCPT TO:<x@y.z>"), std::string("a@b.c> X"),
                                   std::string("a@b.c\n")}) {
        net::SmtpResult r = net::SmtpClient(a).send({bad}, message({"a@b.c"}));
        EXPECT_FALSE(r.sent);
    }
    a.sender = "a@b.c\r\nRSET";
    EXPECT_FALSE(net::SmtpClient(a).send({"a@b.c"}, message({"a@b.c"})).sent);
    EXPECT_TRUE(events("connect").empty());
}

TEST_F(SmtpClientTest, TheTimeOutHoldsForEachStepNotForTheWhole) {
    // Two replies of two seconds each: every one in time, four seconds in all.
    start({.auth = "none", .delay = 2});
    net::SmtpAccount plain = account(server_->port());
    plain.password.clear();
    auto begin = std::chrono::steady_clock::now();
    net::SmtpResult r = net::SmtpClient(plain).send({"a@b.c"}, message({"a@b.c"}));
    EXPECT_TRUE(r.sent) << r.detail;
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
    server_.reset();

    // A handshake that never comes after STARTTLS ends like a missing reply.
    if (!SmtpTestServer::makeCertificate(dir_.string())) GTEST_SKIP() << "openssl missing";
    start({.auth = "login",
           .certFile = (dir_ / "cert.pem").string(),
           .keyFile = (dir_ / "key.pem").string(),
           .stallTls = true});
    net::SmtpAccount a = account(server_->port());
    a.caFile = (dir_ / "cert.pem").string();
    begin = std::chrono::steady_clock::now();
    r = net::SmtpClient(a).send({"a@b.c"}, message({"a@b.c"}));
    auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(r.failure, net::SmtpFailure::TimedOut) << r.detail;
    EXPECT_EQ(r.timeLimit, std::chrono::seconds(3));
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(4800));
    EXPECT_EQ(events("starttls").size(), 1u);
}

// A server that stores the message before it confirms it (13 s for 100 MB are seen) has the
// reply to the end of the message waited for well past the 3 seconds of the other replies; the
// limit that runs out is the one reported.
TEST_F(SmtpClientTest, TheReplyToTheMessageIsAwaitedLonger) {
    start({.auth = "none", .messageDelay = 4.5});
    net::SmtpAccount a = account(server_->port());
    a.password.clear();
    auto begin = std::chrono::steady_clock::now();
    net::SmtpResult r = net::SmtpClient(a).send({"a@b.c"}, message({"a@b.c"}));
    EXPECT_TRUE(r.sent) << r.detail;
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(4500));

    net::SmtpOptions shorter;
    shorter.messageReplyTimeout = std::chrono::seconds(2);
    r = net::SmtpClient(a, shorter).send({"a@b.c"}, message({"a@b.c"}));
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(r.failure, net::SmtpFailure::TimedOut) << r.detail;
    EXPECT_EQ(r.timeLimit, std::chrono::seconds(2));
}

TEST_F(SmtpClientTest, NoListenerIsUnreachableAtOnce) {
    testing_support::ClosedPort closed;
    auto start = std::chrono::steady_clock::now();
    net::SmtpResult r = net::SmtpClient(account(closed.port())).send({"a@b.c"}, message({"a@b.c"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(r.failure, net::SmtpFailure::Unreachable) << r.detail;
}

}  // namespace

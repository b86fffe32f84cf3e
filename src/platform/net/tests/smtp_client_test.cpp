// The SMTP client against a real server on 127.0.0.1 (Debian's aiosmtpd, see
// tests/support/smtp_test_server.py): login offered, not offered and refused, STARTTLS with a
// certificate trusted or not, refusals, and the server that cannot be reached.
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

TEST_F(SmtpClientTest, LoginOfferedAndAcceptedCarriesTheMessageUnchanged) {
    start({.auth = "login"});
    const std::string text = message({"escritorio@contab.com.br", "copia@firma.com.br"});
    net::SmtpResult r = net::SmtpClient(account(server_->port()))
                            .send({"escritorio@contab.com.br", "copia@firma.com.br"}, text);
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
        size_t connections;
        const char* firstAuth;  // the first session's auth event, "" for none
    };
    const Case cases[] = {
        {"none", 1, ""},
        // Refused: a second connection without credentials carries the message.
        {"refuse", 2, " refused tls=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.auth);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        start({.auth = c.auth});
        net::SmtpResult r =
            net::SmtpClient(account(server_->port()))
                .send({"escritorio@contab.com.br"}, message({"escritorio@contab.com.br"}));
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

TEST_F(SmtpClientTest, RefusedSenderOrRecipientIsNotSent) {
    start({.auth = "none", .refuseSender = "", .refuseRecipient = "nao@existe.com.br"});
    net::SmtpResult r =
        net::SmtpClient(account(server_->port()))
            .send({"sim@existe.com.br", "nao@existe.com.br"}, message({"sim@existe.com.br"}));
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(r.failure, net::SmtpFailure::RecipientRefused) << r.detail;
    EXPECT_EQ(r.refusedAddress, "nao@existe.com.br");
    EXPECT_EQ(r.serverReply, "550 5.1.1 Recipient refused");
    EXPECT_TRUE(events("data").empty());
    server_.reset();

    fs::remove_all(dir_);
    fs::create_directories(dir_);
    start({.auth = "none", .refuseSender = kSender});
    r = net::SmtpClient(account(server_->port())).send({"a@b.c"}, message({"a@b.c"}));
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(r.failure, net::SmtpFailure::SenderRefused) << r.detail;
    EXPECT_TRUE(events("data").empty());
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
    start({.auth = "login", .delay = 2});
    auto begin = std::chrono::steady_clock::now();
    net::SmtpResult r =
        net::SmtpClient(account(server_->port())).send({"a@b.c"}, message({"a@b.c"}));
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
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(4800));
    EXPECT_EQ(events("starttls").size(), 1u);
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

#pragma once
// A temporary installation (the process stands in it, drive C: inside it) with a .\MMQ folder,
// a Context with a scripted Ui, a [mail] account in the settings and, on demand, the real SMTP
// test server on 127.0.0.1. When a test ends, every file it left (installation, drive C:, the
// server's folder) and everything shown or printed is searched for the account's password.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/context/context.h"
#include "support/fake_ui.h"
#include "support/smtp_test_server.h"

namespace accounting_test {

namespace fs = std::filesystem;

inline const char* kSender = "remetente@vordana.com.br";
inline const char* kPassword = "Pw-9f3K#export";
inline const char* kOffice = "escritorio@contab.com.br";
inline const char* kOwn = "eu@firma.com.br";

class MailFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the test server (auth mode and the rest as in SmtpTestServer::Options; the
    // credentials are the account's) and points [mail] at it. The account has its password
    // when the server offers a login ("login", "refuse"); a server that offers none is mailed
    // without one, as an office's own server may be.
    void startServer(testing_support::SmtpTestServer::Options options = {});
    // [mail] with this server and port, the account's sender and, unless told otherwise, its
    // password.
    void configure(int port, const std::string& server = "127.0.0.1", bool withPassword = true);
    bool makeCertificate();  // cert.pem / key.pem in the server's folder
    // A drive D: whose folder is the installation directory: the process stands at its root.
    void installationAsDriveRoot();

    fs::path writeText(const std::string& name, const std::string& content) const;
    std::string readFile(const fs::path& p) const;
    // A system path of the installation as the user sees it: "Z:\tmp\...\inst" + rest.
    std::string fullPath(const std::string& rest) const;

    std::vector<std::string> serverLog(const std::string& kind) const;

    testing_support::FakeUi ui;
    rt::Config config;
    fs::path base, dir, serverDir;
    std::unique_ptr<testing_support::SmtpTestServer> server;
    Context& ctx() { return *ctx_; }

  private:
    void makeContext();

    fs::path previousCwd_;
    rt::NetworkError netErr_;
    std::unique_ptr<rt::ErrorHandler> errors_;
    rt::MemVars vars_;
    std::unique_ptr<os::System> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
    std::unique_ptr<Context> ctx_;
};

}  // namespace accounting_test

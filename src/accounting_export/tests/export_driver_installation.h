#pragma once
// A whole installation for the accounting export from end to end: the fiscal books of March
// 2024 whose data pass every check (sample_books.h), a small stock module, the real SMTP test
// server on 127.0.0.1 on demand, and "today" fixed. When a test ends, every file below the
// temporary root (installation, drive C:, the server's folder) and every text the test hands
// over or shows is searched for the mail account's password.
#include <cstring>
#include <memory>

#include "sample_books.h"
#include "stock_installation.h"
#include "support/fixed_clock.h"
#include "support/secret_search.h"
#include "support/smtp_test_server.h"

namespace accounting_test {

inline const char* kMailSender = "remetente@vordana.com.br";
inline const char* kMailPassword = "Pw-9f3K#driver";

// A settings file of one text variable (code page 1252), written out by hand.
inline std::string memText(const std::string& name, const std::string& value) {
    std::string header(32, '\0');
    std::memcpy(header.data(), name.data(), name.size());
    header[11] = char(0xC3);
    header[16] = char((value.size() + 1) & 0xFF);
    header[17] = char((value.size() + 1) >> 8);
    return header + value + std::string(1, '\0') + "\x1A";
}

class ExportDriverInstallation : public WithStockModule<FiscalBooksInstallation> {
  protected:
    using Base = WithStockModule<FiscalBooksInstallation>;

    void SetUp() override {
        Base::SetUp();
        if (!testing_support::SmtpTestServer::available())
            GTEST_SKIP() << "python3-aiosmtpd not installed";
        today_.set(2024, 3, 18);
        rt::setClock(&today_);
        write(sampleBooks());
        products = {
            {"1.001.002", "PANELA", "INOX", "UN ", 18, 10, "73239300", "", "05", 250},
            {"MP-01", "FARINHA", "", "KG ", 12, 0, "11010010", "", "02", 7.5},
        };
        items = {{"1.001.002", 3, 5}, {"MP-01", 10, 40}, {"1.001.002", 2, 1}};
        makeStock();
        serverDir_ = root_ / "server";
        fs::create_directories(serverDir_);
    }

    void TearDown() override {
        server.reset();
        if (!serverDir_.empty()) {  // not skipped
            std::vector<std::string> texts = ui_.transcript();
            texts.insert(texts.end(), secretTexts_.begin(), secretTexts_.end());
            testing_support::expectSecretNowhere(kMailPassword, root_, texts);
        }
        rt::setClock(nullptr);
        Base::TearDown();
    }

    // Starts the server with the account's credentials and points [mail] of `config` at it. The
    // account has its password when the server offers a login; a server that offers none is
    // mailed without one, as an office's own server may be.
    void startServer(rt::Config& config, testing_support::SmtpTestServer::Options options = {}) {
        options.user = kMailSender;
        options.password = kMailPassword;
        server = std::make_unique<testing_support::SmtpTestServer>(serverDir_.string(), options);
        configureMail(config, server->port(), options.auth != "none");
    }
    // Starts a server that offers STARTTLS and a login, with its own certificate trusted
    // through [mail] ca_file: the account as an office would set it up.
    void startTlsServer(rt::Config& config) {
        ASSERT_TRUE(testing_support::SmtpTestServer::makeCertificate(serverDir_.string()));
        startServer(config, {.auth = "login",
                             .certFile = (serverDir_ / "cert.pem").string(),
                             .keyFile = (serverDir_ / "key.pem").string()});
        config.set("mail", "ca_file", (serverDir_ / "cert.pem").string());
    }
    static void configureMail(rt::Config& config, int port, bool withPassword = true) {
        config.set("mail", "server", "127.0.0.1");
        config.set("mail", "port", std::to_string(port));
        config.set("mail", "sender", kMailSender);
        config.set("mail", "password", withPassword ? kMailPassword : "");
    }
    // Output or other texts of the test that must not hold the password either.
    void searchForTheSecretIn(const std::string& text) { secretTexts_.push_back(text); }

    testing_support::FixedClock today_;
    fs::path serverDir_;
    std::unique_ptr<testing_support::SmtpTestServer> server;

  private:
    std::vector<std::string> secretTexts_;
};

}  // namespace accounting_test

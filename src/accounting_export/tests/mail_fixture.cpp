#include "mail_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/os/drive_table.h"
#include "support/secret_search.h"

namespace accounting_test {

void MailFixture::SetUp() {
    if (!testing_support::SmtpTestServer::available())
        GTEST_SKIP() << "python3-aiosmtpd not installed";
    std::string pattern = (fs::temp_directory_path() / "acctmailXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base = fs::canonical(pattern);
    dir = base / "inst";
    serverDir = base / "server";
    fs::create_directories(dir / "MMQ");
    fs::create_directories(base / "c");
    fs::create_directories(serverDir);
    config = rt::Config::parse("[drives]\nC=" + (base / "c").string() + "\n");
    previousCwd_ = fs::current_path();
    fs::current_path(dir);
    errors_ = std::make_unique<rt::ErrorHandler>(ui);
    makeContext();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
}

void MailFixture::makeContext() {
    ctx_.reset();
    db_.reset();
    os_ = std::make_unique<os::System>(os::DriveTable::fromConfig(config), netErr_);
    db_ = std::make_unique<dbf::WorkAreas>(*os_, *errors_, netErr_);
    ctx_ = std::make_unique<Context>(Context{ui, *errors_, vars_, netErr_, *os_, *db_, config});
}

void MailFixture::installationAsDriveRoot() {
    config.set("drives", "D", dir.string());
    makeContext();
}

void MailFixture::TearDown() {
    if (base.empty()) return;  // skipped
    server.reset();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The password must be nowhere the test can see: files, output, boxes.
    std::vector<std::string> texts = ui.transcript();
    texts.push_back(out);
    texts.push_back(err);
    testing_support::expectSecretNowhere(kPassword, base, texts);
    std::cout << out;
    std::cerr << err;
    db_->closeAll();
    std::error_code ec;
    fs::current_path(previousCwd_, ec);
    fs::remove_all(base, ec);
}

void MailFixture::startServer(testing_support::SmtpTestServer::Options options) {
    options.user = kSender;
    options.password = kPassword;
    server = std::make_unique<testing_support::SmtpTestServer>(serverDir.string(), options);
    configure(server->port(), "127.0.0.1", options.auth != "none");
}

void MailFixture::configure(int port, const std::string& host, bool withPassword) {
    config.set("mail", "server", host);
    config.set("mail", "port", std::to_string(port));
    config.set("mail", "sender", kSender);
    config.set("mail", "password", withPassword ? kPassword : "");
}

bool MailFixture::makeCertificate() {
    return testing_support::SmtpTestServer::makeCertificate(serverDir.string());
}

fs::path MailFixture::writeText(const std::string& name, const std::string& content) const {
    fs::path p = dir / "MMQ" / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

std::string MailFixture::readFile(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string MailFixture::fullPath(const std::string& rest) const {
    std::string host = dir.string();
    for (char& c : host)
        if (c == '/') c = '\\';
    return "Z:" + host + rest;  // the root drive holds the temporary folder
}

std::vector<std::string> MailFixture::serverLog(const std::string& kind) const {
    std::vector<std::string> out;
    if (!server) return out;
    for (const std::string& line : server->log())
        if (line.find(" " + kind) == line.find(' ')) out.push_back(line);
    return out;
}

}  // namespace accounting_test

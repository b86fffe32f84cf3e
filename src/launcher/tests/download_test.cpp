#include "launcher/download.h"

#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "installation_fixture.h"
#include "support/raw_http_server.h"

using testing_support::RawHttpServer;

namespace launcher_test {
namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

net::HttpOptions quick() {
    net::HttpOptions o;
    o.connectTimeout = std::chrono::milliseconds(500);
    o.idleTimeout = std::chrono::milliseconds(500);
    return o;
}

class DownloadFile : public ::testing::Test {
  protected:
    Installation inst;
    RawHttpServer server;
    fs::path target = inst.dir() / "seuexe.exe";

    // Files in the installation directory besides the fixture's own.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(inst.dir()))
            if (e.path() != target) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(DownloadFile, WritesTheBodyAndOneEndOfFileByte) {
    const std::string binary("\x00\x1a\xff\r\n", 5);
    struct Case {
        const char* path;
        RawHttpServer::Answer answer;
        std::string body;
    };
    const Case cases[] = {
        {"/ten", {RawHttpServer::withLength("0123456789")}, "0123456789"},
        // Any spelling of the length header, with the connection left open after the body.
        {"/open",
         {RawHttpServer::withLength("abc", 200, "CONTENT-length") + "trailing", true},
         "abc"},
        {"/binary", {RawHttpServer::withLength(binary)}, binary},
        {"/chunked",
         {RawHttpServer::chunked({"Hello, ", "chunked ", "world"}), true},
         "Hello, chunked world"},
        {"/close",
         {"HTTP/1.1 200 OK\r\n\r\nread until the server closes"},
         "read until the server closes"},
        // The status is not judged: an error page is a body like any other.
        {"/missing", {RawHttpServer::withLength("<h1>404</h1>", 404)}, "<h1>404</h1>"},
        {"/moved",
         {"HTTP/1.1 302 Found\r\nLocation: /ten\r\nContent-Length: 4\r\n\r\nmove"},
         "move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.answer(c.path, c.answer);
        fs::remove(target);
        EXPECT_TRUE(launcher::DOWNLOADFILE(server.url(c.path), target.string(), quick()));
        EXPECT_EQ(readFile(target), c.body + '\x1a');
        EXPECT_TRUE(leftovers().empty());
    }
    EXPECT_EQ(fs::file_size(inst.dir() / "seuexe.exe"), 5u);  // the last one: "move" + 0x1A
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0],
              "GET /ten HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "User-agent: Mozilla/3.0 compatible\r\nConnection: close\r\n\r\n");
}

TEST_F(DownloadFile, NothingReceivedLeavesTheOldTargetAlone) {
    struct Case {
        const char* path;
        RawHttpServer::Answer answer;
    };
    const Case cases[] = {
        {"/empty-body", {RawHttpServer::withLength("")}},
        {"/empty-chunked", {RawHttpServer::chunked({})}},
        {"/no-status", {""}},
        {"/silent", {"", false, true}},
        {"/cut", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part of it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.answer(c.path, c.answer);
        inst.touch("seuexe.exe", "old program");
        EXPECT_FALSE(launcher::DOWNLOADFILE(server.url(c.path), target.string(), quick()));
        EXPECT_EQ(readFile(target), "old program");
        EXPECT_TRUE(leftovers().empty());
    }
    // Nobody listening at all.
    const std::string refused = "http://127.0.0.1:1/x";
    EXPECT_FALSE(launcher::DOWNLOADFILE(refused, target.string(), quick()));
    EXPECT_EQ(readFile(target), "old program");
}

TEST_F(DownloadFile, AFileThatCannotBeWrittenStillCountsAsReceived) {
    server.answer("/p", {RawHttpServer::withLength("body")});
    const fs::path nowhere = inst.dir() / "no-such-folder" / "seuexe.exe";
    EXPECT_TRUE(launcher::DOWNLOADFILE(server.url("/p"), nowhere.string(), quick()));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

// EXECEXE with a supplier key made for the test.
class ExecExe : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey_, secretKey_);
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, publicKey_, sizeof publicKey_);
        inst.ctx().config.set("download", "url", server.url("/executavel.txt"));
        inst.ctx().config.set("download", "public_key", hex);
    }

    std::string sign(const std::string& content, const unsigned char* secretKey = nullptr) {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(content.data()),
                             content.size(), secretKey ? secretKey : secretKey_);
        return std::string(reinterpret_cast<char*>(sig), sizeof sig);
    }
    // A program that notes its run in the fixture's log. It ends with "exit": the byte 0x1A
    // after it is then never read as a command.
    std::string program() const {
        return "#!/bin/sh\necho \"$(pwd -P)|ran\" >> '" + inst.logFile().string() + "'\nexit 0\n";
    }
    void serve(const std::string& content, const std::string* signature) {
        server.answer("/executavel.txt", {RawHttpServer::withLength(content)});
        if (signature)
            server.answer("/executavel.txt.sig", {RawHttpServer::withLength(*signature)});
    }
    bool ran() const { return !inst.logLines(1, std::chrono::milliseconds(100)).empty(); }

    Installation inst;
    RawHttpServer server;
    fs::path target = inst.dir() / "seuexe.exe";
    unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
};

TEST_F(ExecExe, RunsASignedProgramAndWaitsForIt) {
    const std::string content = program();
    const std::string signature = sign(content);
    serve(content, &signature);
    launcher::EXECEXE(inst.ctx());
    // Waited for: the program's line is there as soon as EXECEXE returns.
    auto lines = inst.logLines(1, std::chrono::milliseconds(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], inst.dir().string() + "|ran");
    EXPECT_EQ(readFile(target), content + '\x1a');
    EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_TRUE(inst.ui.calls.empty());  // no message
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, 31), "GET /executavel.txt.sig HTTP/1.");
}

TEST_F(ExecExe, SignatureAsTextAndKeyAsBase64AreAccepted) {
    const std::string content = program();
    const std::string raw = sign(content);
    char b64[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, reinterpret_cast<const unsigned char*>(raw.data()),
                      raw.size(), sodium_base64_VARIANT_ORIGINAL);
    const std::string signature = std::string(b64) + "\n";
    char key[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(key, sizeof key, publicKey_, sizeof publicKey_,
                      sodium_base64_VARIANT_ORIGINAL);
    inst.ctx().config.set("download", "public_key", key);
    serve(content, &signature);
    launcher::EXECEXE(inst.ctx());
    EXPECT_TRUE(ran());
}

TEST_F(ExecExe, NeverRunsWhatFailsTheCheck) {
    unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES], otherSecret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(otherPublic, otherSecret);
    const std::string content = program();
    const std::string good = sign(content);
    std::string flipped = good;
    flipped[10] = char(flipped[10] ^ 1);
    const std::string byOther = sign(content, otherSecret);
    const std::string tampered = content + "echo tampered\n";
    struct Case {
        const char* name;
        std::string served;
        const std::string* signature;  // nullptr: none published (the server's 404 page)
    };
    const Case cases[] = {
        {"tampered program", tampered, &good},
        {"unsigned program", content, nullptr},
        {"signature by another key", content, &byOther},
        {"damaged signature", content, &flipped},
        {"signature of the program with its end byte", content, nullptr},
    };
    std::string withEndByte = sign(content + '\x1a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer fresh;
        inst.ctx().config.set("download", "url", fresh.url("/executavel.txt"));
        fresh.answer("/executavel.txt", {RawHttpServer::withLength(c.served)});
        if (c.signature)
            fresh.answer("/executavel.txt.sig", {RawHttpServer::withLength(*c.signature)});
        else if (std::string(c.name).find("end byte") != std::string::npos)
            fresh.answer("/executavel.txt.sig", {RawHttpServer::withLength(withEndByte)});
        launcher::EXECEXE(inst.ctx());
        EXPECT_FALSE(ran());
        EXPECT_FALSE(fs::exists(target));  // not left where it could be started
        EXPECT_TRUE(inst.ui.calls.empty());
    }
}

TEST_F(ExecExe, FailedDownloadLeavesTheOlderProgramAndRunsNothing) {
    inst.program("seuexe.exe");  // an older program, runnable
    const std::string before = readFile(target);
    server.answer("/executavel.txt", {""});  // no answer at all
    launcher::EXECEXE(inst.ctx());
    EXPECT_FALSE(ran());
    EXPECT_EQ(readFile(target), before);
}

TEST_F(ExecExe, WithoutSettingsNothingIsFetched) {
    const std::string content = program();
    const std::string signature = sign(content);
    serve(content, &signature);
    for (auto [key, value] : {std::pair<const char*, const char*>{"url", ""},
                              {"public_key", ""},
                              {"public_key", "not a key"}}) {
        SCOPED_TRACE(key);
        Installation other;
        other.ctx().config.set("download", "url", server.url("/executavel.txt"));
        other.ctx().config.set("download", "public_key",
                               inst.ctx().config.get("download", "public_key", ""));
        other.ctx().config.set("download", key, value);
        launcher::EXECEXE(other.ctx());
        EXPECT_FALSE(fs::exists(other.dir() / "seuexe.exe"));
    }
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace launcher_test

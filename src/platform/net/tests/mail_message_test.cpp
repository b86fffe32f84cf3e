// Composed messages as an independent reader sees them: Python's own mail parser decodes the
// header lines, the text and the attachments; values that could add lines are refused.
#include "platform/net/mail_message.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/command_output.h"

namespace {

namespace fs = std::filesystem;

std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

struct Parsed {
    std::vector<std::pair<std::string, std::string>> headers;  // in order, values decoded
    std::string body;                                          // line ends as "\n"
    std::vector<std::pair<std::string, std::string>> attachments;
    std::string error;
};

// The message through Python's email package (policy "default": RFC 2047 and 2231 decoded).
Parsed parseWithPython(const std::string& message) {
    std::string file = (fs::temp_directory_path() / "mailXXXXXX").string();
    int fd = ::mkstemp(file.data());
    ::close(fd);
    std::ofstream(file, std::ios::binary) << message;
    const std::string script =
        "import sys, email, email.policy\n"
        "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), "
        "policy=email.policy.default)\n"
        "h = lambda s: s.encode('utf-8').hex()\n"
        "for k, v in m.items(): print('H', h(k), h(str(v)))\n"
        "b = m.get_body(preferencelist=('plain',))\n"
        "print('B', h(b.get_content().replace('\\r\\n', '\\n')))\n"
        "for a in m.iter_attachments(): print('A', h(a.get_filename()), "
        "a.get_payload(decode=True).hex())\n"
        "for d in m.defects: print('D', h(str(d)))\n";
    ::setenv("PYSCRIPT", script.c_str(), 1);
    Parsed parsed;
    const std::string out =
        testing_support::commandOutput("/usr/bin/python3 -c \"$PYSCRIPT\" '" + file + "'");
    fs::remove(file);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, a, b;
        words >> kind >> a >> b;
        if (kind == "H")
            parsed.headers.emplace_back(fromHex(a), fromHex(b));
        else if (kind == "B")
            parsed.body = fromHex(a);
        else if (kind == "A")
            parsed.attachments.emplace_back(fromHex(a), fromHex(b));
        else
            parsed.error += line + "\n";
    }
    return parsed;
}

std::string header(const Parsed& p, const std::string& name) {
    for (const auto& [k, v] : p.headers)
        if (k == name) return v;
    return "<none>";
}

class MailMessageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = ::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        ::setenv("TZ", "<-03>3", 1);  // Brasília time, no summer time
        ::tzset();
    }
    void TearDown() override {
        if (hadTz_)
            ::setenv("TZ", savedTz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(MailMessageTest, HeadersTextAndAttachmentsReadBackByPythonsParser) {
    std::string binary;
    for (int i = 0; i < 2600; ++i) binary += char(i * 7);
    net::MailMessage m;
    m.from = "remetente@vordana.com.br";
    m.to = {"escritorio@contab.com.br", "outro@contab.com.br"};
    m.cc = {"copia@firma.com.br"};
    m.subject = "Relatório de março (eu@firma.com.br) — " + std::string(60, 'x');
    m.body = "Arquivo para importação pelo sistema Mastermaq\n.linha com ponto\nfim com blanco \n" +
             std::string(200, '=') + "\r\núltima";
    m.attachments = {{"KRIX_01032008_31032008.ZIP", binary},
                     {"relatório \"março\".txt", "texto"},
                     {"DATA.TXT", "01/03/200831/03/2008"}};
    m.date = 1206975600;  // 31/03/2008 12:00 in Brasília
    std::string problem;
    std::optional<std::string> text = m.compose(&problem);
    ASSERT_TRUE(text) << problem;

    // Only CR LF line ends, no line longer than 78 characters.
    size_t start = 0;
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
        ASSERT_GT(end, start);
        EXPECT_EQ((*text)[end - 1], '\r');
        EXPECT_LE(end - 1 - start, 78u) << text->substr(start, end - start);
    }
    EXPECT_EQ(start, text->size());
    EXPECT_EQ(
        text->rfind("Date: Mon, 31 Mar 2008 12:00:00 -0300\r\nFrom: remetente@vordana.com.br\r\n"
                    "To: escritorio@contab.com.br, outro@contab.com.br\r\n"
                    "Cc: copia@firma.com.br\r\nSubject: ",
                    0),
        0u)
        << *text;

    Parsed p = parseWithPython(*text);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(header(p, "Date"), "Mon, 31 Mar 2008 12:00:00 -0300");
    EXPECT_EQ(header(p, "From"), m.from);
    EXPECT_EQ(header(p, "To"), "escritorio@contab.com.br, outro@contab.com.br");
    EXPECT_EQ(header(p, "Cc"), "copia@firma.com.br");
    EXPECT_EQ(header(p, "Subject"), m.subject);
    EXPECT_EQ(p.body,
              "Arquivo para importação pelo sistema Mastermaq\n.linha com ponto\n"
              "fim com blanco \n" +
                  std::string(200, '=') + "\núltima\n");
    ASSERT_EQ(p.attachments.size(), 3u);
    EXPECT_EQ(p.attachments[0].first, "KRIX_01032008_31032008.ZIP");
    EXPECT_EQ(p.attachments[0].second, binary);
    EXPECT_EQ(p.attachments[1].first, "relatório \"março\".txt");
    EXPECT_EQ(p.attachments[1].second, "texto");
    EXPECT_EQ(p.attachments[2].second, "01/03/200831/03/2008");
}

TEST_F(MailMessageTest, PlainTextAloneAndNoCcWithoutCopies) {
    net::MailMessage m;
    m.from = "a@b.c";
    m.to = {"d@e.f"};
    m.body = "VDMAIL";
    std::optional<std::string> text = m.compose();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("Cc:"), std::string::npos);
    EXPECT_EQ(text->find("multipart"), std::string::npos);
    Parsed p = parseWithPython(*text);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(header(p, "Subject"), "");
    EXPECT_EQ(p.body, "VDMAIL\n");
    EXPECT_TRUE(p.attachments.empty());
}

TEST_F(MailMessageTest, ValuesThatCouldAddLinesAreRefused) {
    struct Case {
        const char* what;
        void (*change)(net::MailMessage&);
    };
    const Case cases[] = {
        {"line feed in the subject", [](net::MailMessage& m) { m.subject = "x\nBcc: y@z.w"; }},
        {"carriage return in the subject", [](net::MailMessage& m) { m.subject = "x\rBcc: y"; }},
        {"tab in the subject", [](net::MailMessage& m) { m.subject = "x\ty"; }},
        {"line feed in a recipient", [](net::MailMessage& m) { m.to = {"a@b.c\nRCPT TO:<x@y>"}; }},
        {"NUL in the sender", [](net::MailMessage& m) { m.from = std::string("a@b\0c", 5); }},
        {"DEL in a copy", [](net::MailMessage& m) { m.cc = {"a@b\x7f"}; }},
        {"blank in a recipient", [](net::MailMessage& m) { m.to = {"a@b.c SIZE=1"}; }},
        {"angle bracket in a recipient", [](net::MailMessage& m) { m.to = {"a@b.c>x"}; }},
        // A second address or the syntax of a display name, a quoted or routed address.
        {"comma in a recipient", [](net::MailMessage& m) { m.to = {"a@b.c,espiao@x.y"}; }},
        {"semicolon in a copy", [](net::MailMessage& m) { m.cc = {"a@b.c;x@y.z"}; }},
        {"quotes in the sender", [](net::MailMessage& m) { m.from = "\"a\"@b.c"; }},
        {"parenthesis in a recipient", [](net::MailMessage& m) { m.to = {"a@b.c(x)"}; }},
        {"colon in a recipient", [](net::MailMessage& m) { m.to = {"grupo:a@b.c"}; }},
        {"backslash in a recipient", [](net::MailMessage& m) { m.to = {"a\\b@c.d"}; }},
        {"square bracket in a recipient", [](net::MailMessage& m) { m.to = {"a@[127.0.0.1]"}; }},
        {"empty recipient", [](net::MailMessage& m) { m.to = {""}; }},
        {"no recipient at all", [](net::MailMessage& m) { m.to.clear(); }},
        {"line feed in a file name",
         [](net::MailMessage& m) {
             m.attachments = {{"a\nContent-Type: x", "y"}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net::MailMessage m;
        m.from = "a@b.c";
        m.to = {"d@e.f"};
        c.change(m);
        std::string problem;
        EXPECT_FALSE(m.compose(&problem));
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace

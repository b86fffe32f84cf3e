#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/raw_http_server.h"
#include "support/unix_answer_server.h"

using testing_support::RawHttpServer;

namespace {

net::HttpOptions quick() {
    net::HttpOptions o;
    o.connectTimeout = std::chrono::milliseconds(500);
    o.idleTimeout = std::chrono::milliseconds(500);
    return o;
}

TEST(HttpClient, SendsExactlyTheRequestLineAndThreeHeaderLines) {
    RawHttpServer server;
    server.answer("/executavel.txt", {RawHttpServer::withLength("x")});
    server.answer("/a/../b?x=1&y=%20", {RawHttpServer::withLength("y")});
    server.answer("/", {RawHttpServer::withLength("z")});
    net::HttpClient client;
    const std::string port = std::to_string(server.port());
    client.getBody(server.url("/executavel.txt"));
    client.getBody(server.url("/a/../b?x=1&y=%20#fragment"));
    client.getBody("http://127.0.0.1:" + port);                    // no path: "/"
    client.getBody("http://user:secret@127.0.0.1:" + port + "/");  // no Authorization line
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string tail =
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-agent: Mozilla/3.0 compatible\r\n"
        "Connection: close\r\n\r\n";
    EXPECT_EQ(requests[0], "GET /executavel.txt" + tail);
    EXPECT_EQ(requests[1], "GET /a/../b?x=1&y=%20" + tail);
    EXPECT_EQ(requests[2], "GET /" + tail);
    EXPECT_EQ(requests[3], "GET /" + tail);
}

TEST(HttpClient, ReadsTheBodyByItsHeaders) {
    RawHttpServer server;
    const std::string binary("a\0b\x1a\r\n", 6);
    struct Case {
        const char* path;
        RawHttpServer::Answer answer;
        std::string body;
        long status;
    };
    const Case cases[] = {
        // Mixed-case length header and a connection left open: read to exactly that length.
        {"/length",
         {RawHttpServer::withLength("0123456789", 200, "cOnTeNt-LeNgTh") + "extra", true},
         "0123456789",
         200},
        {"/binary", {RawHttpServer::withLength(binary)}, binary, 200},
        {"/chunks",
         {RawHttpServer::chunked({"abc", std::string(5000, 'q'), "Z"})},
         "abc" + std::string(5000, 'q') + "Z",
         200},
        {"/close",
         {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end"},
         "until the end",
         200},
        {"/error", {RawHttpServer::withLength("nao achei", 404)}, "nao achei", 404},
        {"/moved",
         {"HTTP/1.1 301 Moved\r\nLocation: /length\r\nContent-Length: 5\r\n\r\nmoved"},
         "moved",
         301},
        {"/nobody", {RawHttpServer::withLength("")}, "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.answer(c.path, c.answer);
        net::HttpResult r;
        std::string body = net::HttpClient(quick()).getBody(server.url(c.path), &r);
        EXPECT_TRUE(r.complete) << r.error;
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(HttpClient, ChunkedBodyIsTheJoinedChunks) {
    RawHttpServer server;
    server.answer("/c", {"HTTP/1.1 200 OK\r\ntransfer-encoding: CHUNKED\r\n\r\n"
                         "3\r\nabc\r\n"
                         "A;ext=1\r\n0123456789\r\n"
                         "0\r\n\r\n",
                         true});
    net::HttpResult r;
    EXPECT_EQ(net::HttpClient(quick()).getBody(server.url("/c"), &r), "abc0123456789");
    EXPECT_TRUE(r.complete) << r.error;
}

TEST(HttpClient, AnswersThatYieldNothing) {
    RawHttpServer server;
    struct Case {
        const char* path;
        RawHttpServer::Answer answer;
    };
    const Case cases[] = {
        {"/empty", {""}},                // closed without a status line
        {"/silent", {"", false, true}},  // never answers: the idle time-out ends it
        {"/stalls", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true}},
        {"/short", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}},  // cut short
        {"/shortchunk", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.answer(c.path, c.answer);
        auto start = std::chrono::steady_clock::now();
        net::HttpResult r;
        net::HttpClient(quick()).getBody(server.url(c.path), &r);
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.error.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
}

TEST(HttpClient, ConnectionTimeOutAndRefusal) {
    // A listener whose queue is full drops further connection attempts: connect never ends
    // on its own.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    net::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(400);
    options.idleTimeout = std::chrono::seconds(30);  // only the connect time-out can end it
    auto start = std::chrono::steady_clock::now();
    net::HttpResult r;
    net::HttpClient(options).getBody(url, &r);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.timedOut) << r.error;
    EXPECT_GE(took, std::chrono::milliseconds(350));
    EXPECT_LT(took, std::chrono::seconds(3));
    for (int fd : fillers) ::close(fd);
    ::close(listener);

    // Nobody listening: refused at once.
    net::HttpClient(options).getBody(url, &r);
    EXPECT_FALSE(r.complete);

    EXPECT_EQ(net::HttpOptions().connectTimeout, std::chrono::milliseconds(5000));
}

TEST(HttpClient, HostLineNamesTheHostWithoutPort) {
    EXPECT_EQ(net::HttpClient::hostOf("http://downloads.example.com:8080/executavel.txt"),
              "downloads.example.com");
    EXPECT_EQ(net::HttpClient::hostOf("http://[::1]:81/x"), "[::1]");
    EXPECT_EQ(net::HttpClient::hostOf("ftp://example.com/x"), "");
    EXPECT_EQ(net::HttpClient::hostOf("nonsense"), "");
}

// The seam the fuzz target uses: an answer served on a local socket, no network involved; the
// request is the same as over TCP.
TEST(HttpClient, ALocalSocketServesTheAnswerWithoutANetwork) {
    char folder[] = "/tmp/httpXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    net::HttpResult result;
    std::string body, request;
    {
        testing_support::UnixAnswerServer server(std::string(folder) + "/server");
        server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        net::HttpOptions options = quick();
        options.unixSocket = server.path();
        body = net::HttpClient(options).getBody(
            "http://downloads.example.com.br:8080/executavel.txt", &result);
        request = server.lastRequest();
    }
    rmdir(folder);
    EXPECT_EQ(body, "hello");
    EXPECT_TRUE(result.complete) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(request,
              "GET /executavel.txt HTTP/1.1\r\nHost: downloads.example.com.br\r\nUser-agent: "
              "Mozilla/3.0 compatible\r\nConnection: close\r\n\r\n");
}

}  // namespace

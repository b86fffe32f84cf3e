#include "smtp_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace {

const char* kPython = "/usr/bin/python3";  // Debian's, with Debian's modules

std::string scriptPath() {
    const char* source = std::getenv("LAUNCHER_TEST_SOURCE_DIR");
    return std::string(source ? source : LAUNCHER_SOURCE_DIR) +
           "/tests/support/smtp_test_server.py";
}

int boundSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

bool SmtpTestServer::available() {
    return std::system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") == 0;
}

bool SmtpTestServer::makeCertificate(const std::string& dir) {
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        dir + "/key.pem' -out '" + dir + "/cert.pem' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

SmtpTestServer::SmtpTestServer(const std::string& dir, const Options& o) : dir_(dir) {
    std::vector<std::string> args = {kPython, scriptPath(), "--dir", dir, "--auth", o.auth};
    auto add = [&](const char* flag, const std::string& value) {
        if (value.empty()) return;
        args.push_back(flag);
        args.push_back(value);
    };
    add("--user", o.user);
    add("--cert", o.certFile);
    add("--key", o.keyFile);
    add("--refuse-sender", o.refuseSender);
    add("--refuse-recipient", o.refuseRecipient);
    if (o.delay > 0) add("--delay", std::to_string(o.delay));
    if (o.stallTls) args.push_back("--stall-tls");
    if (o.messageDelay > 0) add("--message-delay", std::to_string(o.messageDelay));
    add("--message-reply", o.messageReply);
    if (o.sizeLimit > 0) add("--size-limit", std::to_string(o.sizeLimit));
    if (o.smtputf8) args.push_back("--smtputf8");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back("SMTP_TEST_PASSWORD=" + o.password);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    const std::string errors = dir + "/server.err";
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    int rc = posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start the SMTP test server");
    }
    // The first line is the port; the server is listening once it has been written.
    std::string line;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 15000) > 0) {
        char buffer[64];
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, size_t(n));
    }
    ::close(pipeFds[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("the SMTP test server did not start: see " + errors);
    }
}

SmtpTestServer::~SmtpTestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::vector<std::string> SmtpTestServer::log() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ + "/smtp.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string SmtpTestServer::file(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool SmtpTestServer::hasFile(const std::string& name) const {
    return ::access((dir_ + "/" + name).c_str(), F_OK) == 0;
}

ClosedPort::ClosedPort() {
    fd_ = boundSocket(port_);
}
ClosedPort::~ClosedPort() {
    ::close(fd_);
}

SilentServer::SilentServer() {
    fd_ = boundSocket(port_);
    if (::listen(fd_, 16) != 0) throw std::runtime_error("listen");
}
SilentServer::~SilentServer() {
    ::close(fd_);
}

}  // namespace testing_support

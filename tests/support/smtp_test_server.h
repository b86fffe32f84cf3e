#pragma once
// A real SMTP server for tests: tests/support/smtp_test_server.py (Debian's python3-aiosmtpd)
// started on 127.0.0.1 and a free port, ended when the object goes. It logs every session's
// events ("<session> <event> ...") and keeps each accepted message whole and taken apart by
// Python's own mail parser (see the script). Also the two servers that never talk: a port
// where nothing listens, and a listener that never greets.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class SmtpTestServer {
  public:
    struct Options {
        std::string auth = "none";  // "login" (offered, these credentials taken), "none" (not
                                    // offered), "refuse" (offered, every login refused)
        std::string user;
        std::string password;  // handed over in the environment, never in a file
        std::string certFile;  // with keyFile: STARTTLS offered, AUTH only inside TLS
        std::string keyFile;
        std::string refuseSender;
        std::string refuseRecipient;
        double delay = 0;          // seconds before the replies to EHLO and MAIL
        bool stallTls = false;     // with certFile: agrees to STARTTLS, then never shakes hands
        double messageDelay = 0;   // seconds between a message kept and the reply to it
        std::string messageReply;  // reply to every message instead of keeping it
        long sizeLimit = 0;        // the SIZE offered (0: aiosmtpd's default, 32 MiB)
        bool smtputf8 = false;     // SMTPUTF8 offered
    };

    // `dir`: an existing folder for the log and the messages.
    SmtpTestServer(const std::string& dir, const Options& options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    std::vector<std::string> log() const;  // the log lines so far
    // "message-1.eml", "message-1.headers", "message-1.body", "message-1.part-1" ...
    std::string file(const std::string& name) const;
    bool hasFile(const std::string& name) const;

    // Whether Debian's python3 with aiosmtpd is there to run the server.
    static bool available();
    // A self-signed certificate for 127.0.0.1 made with openssl into `dir` (cert.pem,
    // key.pem); false when openssl is missing.
    static bool makeCertificate(const std::string& dir);

  private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A port of 127.0.0.1 held by a socket that does not listen: connections are refused, and no
// other test can take the port meanwhile.
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A listener whose connections are taken by the kernel and then never answered: no greeting.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testing_support

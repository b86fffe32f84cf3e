#pragma once
// Sends one composed mail message over SMTP with libcurl, and says honestly whether the server
// took it: sent only when the server accepted the sender, every recipient and the message.
//
// The session: STARTTLS whenever the server offers it (the server's certificate is checked
// against the system's CA store, or against `caFile`). With a password, the session ends after
// the EHLO of a server that offers no STARTTLS, unless `allowPlainLogin` says otherwise: the
// credentials never cross an open connection by default. Without a password such a server is
// used in the clear. AUTH LOGIN with the sender as login when the server offers it; when it
// offers no usable login, or refuses the credentials, the message goes once more without them
// on a new connection. An address with letters outside ASCII goes only to a server that offers
// SMTPUTF8. Each network step has its own time-out: the connection, every reply of the server
// and any pause of the upload; the reply to the end of the message may take as long as RFC 5321
// allows a server for storing it. The password goes to libcurl only; nothing here keeps, logs
// or reports it.
#include <chrono>
#include <string>
#include <vector>

namespace net {

struct SmtpAccount {
    std::string server;  // host name or address
    int port = 25;
    std::string sender;    // envelope sender, also the login name
    std::string password;  // empty: no authentication is tried
    std::string caFile;    // PEM file of the certificates to trust; empty: the system's store
    // A login without TLS, for a server of the local network that has none. Off: with a
    // password, a server that offers no STARTTLS is refused before anything is sent.
    bool allowPlainLogin = false;
};

struct SmtpOptions {
    std::chrono::milliseconds connectTimeout{3000};
    // For each reply of the server (the greeting included), the TLS handshake, and any pause in
    // which no byte of the message moves.
    std::chrono::seconds replyTimeout{3};
    // For the reply to the end of the message, while the server stores it (10 minutes, RFC 5321
    // section 4.5.3.2): giving up earlier would call a mail lost that the server then delivers.
    std::chrono::seconds messageReplyTimeout{600};
};

enum class SmtpFailure {
    None,
    Unreachable,       // name not found, connection refused, or not made within the time-out
    TimedOut,          // the server did not answer within the time-out (`timeLimit`)
    Tls,               // the encrypted connection failed (e.g. certificate not trusted)
    NoEncryption,      // a password to send, and the server offers no STARTTLS
    NeedsUtf8,         // `refusedAddress` has letters outside ASCII; the server lacks SMTPUTF8
    SenderRefused,     // MAIL FROM refused
    RecipientRefused,  // a RCPT TO refused; `refusedAddress` says which
    SizeRefused,       // the message is too large: 552 on MAIL FROM with SIZE, or after it
    MessageRefused,    // DATA or the message itself refused
    Other,             // any other failure of the session (greeting refused, connection lost...)
};

struct SmtpResult {
    bool sent = false;
    SmtpFailure failure = SmtpFailure::None;
    std::string refusedAddress;         // for RecipientRefused and NeedsUtf8
    std::chrono::seconds timeLimit{0};  // for TimedOut: the limit that ran out
    std::string serverReply;     // the last reply line of the server, when it explains a refusal
    std::string detail;          // libcurl's account of the failure
    bool authenticated = false;  // the message went through an authenticated session
};

class SmtpClient {
  public:
    explicit SmtpClient(SmtpAccount account, SmtpOptions options = {})
        : account_(std::move(account)), options_(options) {}

    // `recipients`: one envelope recipient each (To and Cc alike). `message`: the whole
    // message with CR LF line ends (see MailMessage).
    SmtpResult send(const std::vector<std::string>& recipients, const std::string& message) const;

  private:
    SmtpResult attempt(const std::vector<std::string>& recipients, const std::string& message,
                       bool withLogin, bool& loginRefused) const;

    SmtpAccount account_;
    SmtpOptions options_;
};

}  // namespace net

#pragma once
// Sends one composed mail message over SMTP with libcurl, and says honestly whether the server
// took it: sent only when the server accepted the sender, every recipient and the message.
//
// The session: STARTTLS whenever the server offers it (the server's certificate is checked
// against the system's CA store, or against `caFile`; a server without STARTTLS is still used
// in the clear); AUTH LOGIN with the sender as login when the server offers it; when it offers
// no usable login, or refuses the credentials, the message goes once more without them on a new
// connection. Each network step has its own time-out: the connection, and every reply of the
// server. The password goes to libcurl only; nothing here keeps, logs or reports it.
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
};

struct SmtpOptions {
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::seconds replyTimeout{3};  // for each reply of the server
};

enum class SmtpFailure {
    None,
    Unreachable,       // name not found, connection refused, or not made within the time-out
    TimedOut,          // the server did not answer within the time-out
    Tls,               // the encrypted connection failed (e.g. certificate not trusted)
    SenderRefused,     // MAIL FROM refused
    RecipientRefused,  // a RCPT TO refused; `refusedAddress` says which
    MessageRefused,    // DATA or the message itself refused
    Other,             // any other failure of the session (greeting refused, connection lost...)
};

struct SmtpResult {
    bool sent = false;
    SmtpFailure failure = SmtpFailure::None;
    std::string refusedAddress;  // for RecipientRefused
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

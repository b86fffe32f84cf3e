#pragma once
// VDMAIL, the mail routine: one message with attached files through the sending account that
// launcher.conf keeps in section [mail] (server, port, sender, password, default_recipient,
// ca_file, allow_plain_login; see docs/configuration.md). Arguments left out take their
// defaults: the configured default recipient, no copy recipients, an empty subject, the body
// "VDMAIL", no files.
//
// Each file goes Base64 under its bare name; a file that is missing or empty is left out. The
// outcome is returned for the callers that look at it: sent means the server accepted the
// sender, every recipient and the message. The password is handed to the SMTP client only.
#include <optional>
#include <string>
#include <vector>

#include "platform/net/smtp_client.h"

struct Context;
namespace rt {
class Config;
}

namespace accounting {

struct MailOutcome {
    enum class Problem {
        None,
        NotConfigured,  // no server, no sender, or a port that is not one
        BadValue,       // an address, subject or file name that cannot go into a mail as it is
        NoRecipient,    // none given and none configured
        Smtp,           // the session failed: see `smtp`
    };
    bool sent = false;
    Problem problem = Problem::None;
    net::SmtpResult smtp;
    net::SmtpAccount account;  // the account used, without its password
};

MailOutcome VDMAIL(Context& ctx, std::optional<std::vector<std::string>> recipients = std::nullopt,
                   std::optional<std::vector<std::string>> copies = std::nullopt,
                   std::optional<std::string> subject = std::nullopt,
                   std::optional<std::string> body = std::nullopt,
                   std::optional<std::vector<std::string>> files = std::nullopt);

// The [mail] account of launcher.conf; nothing when the server, the sender or the port is
// missing or unusable.
std::optional<net::SmtpAccount> mailAccount(const rt::Config& config);

}  // namespace accounting

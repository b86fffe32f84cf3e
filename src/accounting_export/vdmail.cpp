#include "accounting_export/vdmail.h"

#include <fstream>
#include <sstream>

#include "platform/context/context.h"
#include "platform/net/mail_message.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/code_page.h"

namespace accounting {

namespace {

constexpr const char* kSection = "mail";
constexpr const char* kDefaultBody = "VDMAIL";

std::string bareName(const std::string& path) {
    auto cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file's bytes, or nothing when it is missing, unreadable or empty.
std::optional<std::string> readAttachment(const os::System& os, const std::string& path) {
    std::string host;
    try {
        host = os.hostPath(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!os.fileExists(path)) return std::nullopt;
    std::ifstream in(host, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (content.str().empty()) return std::nullopt;
    return content.str();
}

}  // namespace

std::optional<net::SmtpAccount> mailAccount(const rt::Config& config) {
    net::SmtpAccount account;
    account.server = rt::trim(config.get(kSection, "server", ""));
    account.sender = rt::trim(config.get(kSection, "sender", ""));
    account.password = config.get(kSection, "password", "");
    account.caFile = rt::trim(config.get(kSection, "ca_file", ""));
    // "yes" alone opens the way for a login in the clear; anything else keeps it closed.
    account.allowPlainLogin =
        rt::lowerAscii(rt::trim(config.get(kSection, "allow_plain_login", "no"))) == "yes";
    std::string port = rt::trim(config.get(kSection, "port", ""));
    if (port.empty()) port = "25";
    if (account.server.empty() || account.sender.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    account.port = std::stoi(port);
    if (account.port < 1 || account.port > 65535) return std::nullopt;
    return account;
}

MailOutcome VDMAIL(Context& ctx, std::optional<std::vector<std::string>> recipients,
                   std::optional<std::vector<std::string>> copies,
                   std::optional<std::string> subject, std::optional<std::string> body,
                   std::optional<std::vector<std::string>> files) {
    MailOutcome outcome;
    if (!recipients) {
        recipients.emplace();
        std::string fallback = rt::trim(ctx.config.get(kSection, "default_recipient", ""));
        if (!fallback.empty()) recipients->push_back(fallback);
    }
    if (!copies) copies.emplace();
    if (!subject) subject.emplace();
    if (!body) body = kDefaultBody;
    if (!files) files.emplace();
    // The hourglass while the server is talked to: up to 3 seconds for each of its replies, and up
    // to 10 minutes for the one that confirms the message while the server stores it.
    rt::Ui::BusyCursor busy(ctx.ui);

    std::optional<net::SmtpAccount> account = mailAccount(ctx.config);
    if (!account) {
        outcome.problem = MailOutcome::Problem::NotConfigured;
        return outcome;
    }
    outcome.account = *account;
    outcome.account.password.clear();
    if (recipients->empty() && copies->empty()) {
        outcome.problem = MailOutcome::Problem::NoRecipient;
        return outcome;
    }

    net::MailMessage message;
    message.from = account->sender;
    message.to = *recipients;
    message.cc = *copies;
    message.subject = *subject;
    message.body = *body;
    message.date = rt::clock().now();
    for (const std::string& path : *files)
        if (std::optional<std::string> content = readAttachment(ctx.os, path))
            message.attachments.push_back({bareName(path), std::move(*content)});
    std::optional<std::string> text = message.compose();
    if (!text) {
        // A line break or control character in a value would let it add header lines or
        // commands of its own: such a message is not sent at all.
        outcome.problem = MailOutcome::Problem::BadValue;
        return outcome;
    }

    std::vector<std::string> envelope = *recipients;
    envelope.insert(envelope.end(), copies->begin(), copies->end());
    outcome.smtp = net::SmtpClient(*account).send(envelope, *text);
    outcome.sent = outcome.smtp.sent;
    if (!outcome.sent) outcome.problem = MailOutcome::Problem::Smtp;
    return outcome;
}

}  // namespace accounting

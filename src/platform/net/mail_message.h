#pragma once
// One Internet mail message as it goes over SMTP: the header lines Date, From, To, Cc (only
// with copy recipients) and Subject, then the plain text and each attachment in Base64 under its
// name. Lines end in CR LF; texts are UTF-8. A value that could end a header line early or break
// the envelope (control characters; blanks, angle brackets or list syntax in an address) is
// refused, so that nothing a user typed or a file kept can add a header, a recipient or an SMTP
// command.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct MailAttachment {
    std::string name;     // bare file name, shown by the reader's mail program
    std::string content;  // the file's bytes
};

class MailMessage {
  public:
    std::string from;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::string subject;
    std::string body;
    std::vector<MailAttachment> attachments;
    std::time_t date = 0;  // the Date line, in this machine's time zone

    // The whole message, or nothing with `problem` saying which value was refused.
    std::optional<std::string> compose(std::string* problem = nullptr) const;

    // One plain address that can stand in an envelope command and a header line as it is: not
    // empty, at most 254 bytes, and none of: control characters, blanks, angle brackets, commas,
    // semicolons, quotes, parentheses, colons, backslashes, square brackets.
    static bool addressUsable(std::string_view address);
    // A header text without control characters (no line can be ended or added through it).
    static bool headerTextUsable(std::string_view text);
};

}  // namespace net

#include "mail_message.h"

#include <cstdio>
#include <random>

#include "platform/runtime/ascii_case.h"

namespace net {

namespace {

constexpr size_t kLineWidth = 76;  // Base64 and quoted-printable lines, as MIME asks
constexpr size_t kHeaderWidth = 78;
// Blanks and the characters of display names, quoted, routed and grouped addresses and lists.
constexpr const char* kNotInPlainAddress = " <>,;\"():\\[]";

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

bool printableAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string base64(std::string_view bytes, size_t lineWidth) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 38 + 8);
    size_t column = 0;
    auto put = [&](char c) {
        if (lineWidth && column == lineWidth) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                     (unsigned char)bytes[i + 2];
        put(alphabet[v >> 18]);
        put(alphabet[(v >> 12) & 63]);
        put(alphabet[(v >> 6) & 63]);
        put(alphabet[v & 63]);
    }
    if (i < bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= (unsigned char)bytes[i + 1] << 8;
        put(alphabet[v >> 18]);
        put(alphabet[(v >> 12) & 63]);
        put(i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=');
        put('=');
    }
    if (lineWidth && column) out += "\r\n";
    return out;
}

// Quoted-printable, with the text's own line breaks (LF, CR or CR LF) as CR LF.
std::string quotedPrintable(std::string_view text) {
    std::string out;
    size_t column = 0;
    auto emit = [&](const std::string& piece) {
        // A soft line break keeps every line within the width, the "=" included.
        if (column + piece.size() > kLineWidth - 1) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            column = 0;
            continue;
        }
        bool lineEnds = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
        // A blank at a line's end would be lost on the way.
        bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
        if (literal) {
            emit(std::string(1, char(c)));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "=%02X", c);
            emit(hex);
        }
    }
    return out;
}

// A header value of free text: as it is when plain ASCII (folded at blanks where long),
// otherwise as UTF-8 encoded words of whole characters.
std::string headerText(const std::string& name, const std::string& text) {
    std::string line = name + ": ";
    if (printableAscii(text)) {
        size_t column = line.size();
        size_t start = 0;
        while (start <= text.size()) {
            size_t blank = text.find(' ', start + 1);
            if (blank == std::string::npos) blank = text.size();
            std::string word = text.substr(start, blank - start);
            // Folding before a word of blanks alone would leave a line of nothing but blanks.
            if (column + word.size() > kHeaderWidth && start > 0 &&
                word.find_first_not_of(' ') != std::string::npos) {
                line += "\r\n";
                column = 0;
            }
            line += word;
            column += word.size();
            if (blank == text.size()) break;
            start = blank;
        }
        return line + "\r\n";
    }
    // 36 bytes make 48 Base64 characters: each encoded word and its line stay within the
    // limits (75 and 76 characters).
    constexpr size_t kChunk = 36;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + kChunk);
        // Never cut a UTF-8 character in two.
        while (end < text.size() && end > start + 1 && (text[end] & 0xC0) == 0x80) --end;
        if (!first) line += "\r\n ";
        line += "=?UTF-8?B?" + base64(std::string_view(text).substr(start, end - start), 0) + "?=";
        first = false;
        start = end;
    }
    return line + "\r\n";
}

std::string addressList(const std::string& name, const std::vector<std::string>& addresses) {
    std::string line = name + ": ";
    size_t column = line.size();
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string piece = addresses[i] + (i + 1 < addresses.size() ? "," : "");
        if (i > 0) {
            if (column + 1 + piece.size() > kHeaderWidth) {
                line += "\r\n";
                column = 0;
            }
            line += ' ';
            ++column;
        }
        line += piece;
        column += piece.size();
    }
    return line + "\r\n";
}

std::string dateLine(std::time_t when) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    localtime_r(&when, &t);
    long offset = t.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char text[64];
    std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld\r\n",
                  days[t.tm_wday], t.tm_mday, months[t.tm_mon], t.tm_year + 1900, t.tm_hour,
                  t.tm_min, t.tm_sec, sign, offset / 60, offset % 60);
    return text;
}

// The file name parameter: quoted when plain, otherwise in the UTF-8 form of RFC 2231.
std::string nameParameter(const std::string& key, const std::string& name) {
    if (printableAscii(name) && name.find_first_of("\"\\") == std::string::npos)
        return key + "=\"" + name + "\"";
    std::string out = key + "*=UTF-8''";
    for (unsigned char c : name) {
        // Plain ASCII letters and digits only, whatever the workstation's locale calls a letter.
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (alnum || c == '.' || c == '-' || c == '_') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string contentType(const std::string& name) {
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    return rt::lowerAscii(ext) == "zip" ? "application/zip" : "application/octet-stream";
}

std::string randomHex(size_t bytes) {
    std::random_device random;
    std::string out;
    char hex[3];
    for (size_t i = 0; i < bytes; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", unsigned(random() & 0xFF));
        out += hex;
    }
    return out;
}

}  // namespace

bool MailMessage::addressUsable(std::string_view address) {
    if (address.empty() || address.size() > 254) return false;
    for (unsigned char c : address)
        if (isControl(c) ||
            std::string_view(kNotInPlainAddress).find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

bool MailMessage::headerTextUsable(std::string_view text) {
    for (unsigned char c : text)
        if (isControl(c)) return false;
    return true;
}

std::optional<std::string> MailMessage::compose(std::string* problem) const {
    auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    if (!addressUsable(from)) return refuse("sender address");
    if (to.empty() && cc.empty()) return refuse("no recipient");
    for (const std::string& a : to)
        if (!addressUsable(a)) return refuse("recipient address");
    for (const std::string& a : cc)
        if (!addressUsable(a)) return refuse("copy address");
    if (!headerTextUsable(subject)) return refuse("subject");
    for (const MailAttachment& a : attachments)
        if (a.name.empty() || !headerTextUsable(a.name)) return refuse("attachment name");

    std::string m;
    m += dateLine(date);
    m += "From: " + from + "\r\n";
    if (!to.empty()) m += addressList("To", to);
    if (!cc.empty()) m += addressList("Cc", cc);
    m += headerText("Subject", subject);
    std::string domain = from.substr(from.rfind('@') + 1);
    if (domain.empty() || domain == from) domain = "localhost";
    m += "Message-ID: <" + randomHex(12) + "." + std::to_string(date) + "@" + domain + ">\r\n";
    m += "MIME-Version: 1.0\r\n";

    const std::string textHeaders =
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n";
    // The text ends with a line end of its own, in both forms of the message.
    const std::string text = quotedPrintable(body) + "\r\n";
    if (attachments.empty()) {
        m += textHeaders + "\r\n" + text;
        return m;
    }
    // Neither Base64 nor quoted-printable lines can hold "=_", so the boundary never occurs
    // inside a part.
    const std::string boundary = "=_launcher_" + randomHex(12);
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + textHeaders + "\r\n" + text + "\r\n";
    for (const MailAttachment& a : attachments) {
        m += "--" + boundary + "\r\n";
        // Each name on a line of its own, so that long names keep the lines short.
        m += "Content-Type: " + contentType(a.name) + ";\r\n " + nameParameter("name", a.name) +
             "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment;\r\n " + nameParameter("filename", a.name) +
             "\r\n\r\n";
        m += base64(a.content, kLineWidth);
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

}  // namespace net

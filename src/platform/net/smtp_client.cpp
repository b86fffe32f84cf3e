#include "smtp_client.h"

#include <curl/curl.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "mail_message.h"
#include "platform/runtime/ascii_case.h"

namespace net {

namespace {

// libcurl's connect time-out: it covers the phase from the greeting to the login, whose steps
// each have their own shorter limit, and so only ends a server that keeps trickling.
constexpr std::chrono::seconds kLoginPhaseLimit{120};

// The first of the envelope addresses that holds a byte outside ASCII, or "".
std::string firstNotAscii(const std::string& sender, const std::vector<std::string>& recipients) {
    auto ascii = [](const std::string& a) {
        return std::all_of(a.begin(), a.end(), [](char c) { return (unsigned char)c < 0x80; });
    };
    if (!ascii(sender)) return sender;
    for (const std::string& r : recipients)
        if (!ascii(r)) return r;
    return {};
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one session told us, gathered from libcurl's protocol trace. Only command verbs, the
// address of a RCPT, the extensions of the EHLO reply and the server's replies are kept: the
// lines of the login exchange carry the credentials and are never looked at.
struct Session {
    std::chrono::milliseconds connectTimeout;
    std::chrono::milliseconds idleTimeout;
    std::chrono::milliseconds messageReplyTimeout;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    std::chrono::milliseconds expiredLimit{0};  // the time-out that ran out, when one did
    bool connectTimedOut = false;
    std::string connectError;
    curl_socket_t socket = CURL_SOCKET_BAD;
    std::string stage;  // verb of the last command sent
    std::string recipient;
    bool sizeDeclared = false;  // the MAIL command carried SIZE=
    bool inLogin = false;
    bool loginAccepted = false;
    std::string lastReply;
    int lastCode = 0;
    bool quitting = false;
    // The server's extensions, from the reply to the last EHLO.
    bool offersStartTls = false;
    bool offersUtf8 = false;
    bool startTlsSent = false;
    // An envelope address with letters outside ASCII: `needsUtf8` names it; `utf8Missing` once
    // the server turned out to lack SMTPUTF8 and the session was stopped.
    std::string needsUtf8;
    bool utf8Missing = false;
    // The message: handed over by onRead, then its reply after the end of the data.
    const std::string* message = nullptr;
    size_t sent = 0;
    bool dataAccepted = false;  // 354 after DATA: the message goes up next
    bool messageReplied = false;

    // The end of the message went out (libcurl read it all and wrote at least as many bytes)
    // and its reply has not come yet.
    bool awaitingMessageReply(curl_off_t uploaded) const {
        return dataAccepted && !messageReplied && !quitting && sent == message->size() &&
               uploaded >= curl_off_t(message->size());
    }
};

std::string printable(const char* data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size && out.size() < 200; ++i) {
        unsigned char c = data[i];
        if (c == '\r' || c == '\n') continue;
        out += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    return out;
}

// The keyword of an EHLO reply line ("250-STARTTLS", "250 SMTPUTF8"), in capitals.
std::string extension(const char* data, size_t size) {
    size_t end = 4;
    while (end < size && data[end] != ' ' && data[end] != '\r' && data[end] != '\n') ++end;
    return rt::upperAscii(std::string_view(data + 4, end - 4));
}

// No byte leaves the socket after this: the next command fails to go out, whatever libcurl
// meant to send.
void stopSending(curl_socket_t fd);

// The reply to EHLO (or HELO) is complete: when an address needs SMTPUTF8, this is the last
// moment before the envelope goes out. A server that offers STARTTLS is asked again inside TLS,
// and that second reply decides.
void judgeExtensions(Session& s) {
    if (s.needsUtf8.empty() || s.offersUtf8) return;
    if (s.stage == "EHLO" && s.offersStartTls && !s.startTlsSent) return;
    s.utf8Missing = true;
    stopSending(s.socket);
}

int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* s = static_cast<Session*>(user);
    if (type != CURLINFO_TEXT) s->lastActivity = std::chrono::steady_clock::now();
    if (type == CURLINFO_HEADER_OUT) {
        if (s->inLogin) return 0;  // user name and password, Base64: not ours to read
        std::string line(data, size);
        std::string verb = rt::upperAscii(line.substr(0, line.find_first_of(" :\r\n")));
        // QUIT ends every session, failed or not: the stage and reply that explain a failure
        // are the ones before it.
        if (verb == "QUIT") s->quitting = true;
        if (s->quitting) return 0;
        s->stage = verb;
        if (verb == "AUTH") s->inLogin = true;
        if (verb == "STARTTLS") s->startTlsSent = true;
        if (verb == "EHLO" || verb == "HELO") s->offersStartTls = s->offersUtf8 = false;
        if (verb == "MAIL") s->sizeDeclared = line.find(" SIZE=") != std::string::npos;
        if (verb == "RCPT") {
            auto open = line.find('<'), close = line.find('>');
            if (open != std::string::npos && close != std::string::npos && close > open)
                s->recipient = line.substr(open + 1, close - open - 1);
        }
    } else if (type == CURLINFO_HEADER_IN && !s->quitting) {
        if (s->stage == "EHLO" && size > 4) {
            const std::string word = extension(data, size);
            if (word == "STARTTLS") s->offersStartTls = true;
            if (word == "SMTPUTF8") s->offersUtf8 = true;
        }
        // Multi-line replies: "250-..." lines go on, the "250 ..." line ends the reply.
        bool last = size < 4 || data[3] != '-';
        if (!last) return 0;
        int code = size >= 3 ? std::atoi(std::string(data, 3).c_str()) : 0;
        if (s->inLogin) {
            if (code == 334) return 0;  // the server asks for the next credential
            s->inLogin = false;
            s->loginAccepted = code == 235;
        }
        s->lastReply = printable(data, size);
        s->lastCode = code;
        if (s->stage == "DATA") {
            if (s->dataAccepted) s->messageReplied = true;
            if (code == 354) s->dataAccepted = true;
        }
        if ((s->stage == "EHLO" || s->stage == "HELO") && code / 100 == 2) judgeExtensions(*s);
    }
    return 0;
}

// Every step of the session waits at most the time-out for the other side: the replies, the TLS
// handshake after STARTTLS (which libcurl would leave to its connect time-out, that covers the
// whole greeting-to-login phase) and an upload the server stops taking. Only the reply to the
// end of the message has its own, longer limit, which libcurl's response time-out also holds.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* s = static_cast<Session*>(user);
    // Once a limit has run out, libcurl's QUIT on the way out gets no wait of its own.
    if (s->expiredLimit.count() > 0) return 1;
    const std::chrono::milliseconds limit =
        s->awaitingMessageReply(uploaded) ? s->messageReplyTimeout : s->idleTimeout;
    if (std::chrono::steady_clock::now() - s->lastActivity <= limit) return 0;
    s->expiredLimit = limit;
    return 1;  // aborts the transfer
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* s = static_cast<Session*>(user);
    size_t n = std::min(size * count, s->message->size() - s->sent);
    std::memcpy(buffer, s->message->data() + s->sent, n);
    s->sent += n;
    return n;
}

// The socket calls differ between Winsock and POSIX in name only.
#ifdef _WIN32
void closeSocket(curl_socket_t fd) {
    ::closesocket(fd);
}
void stopSending(curl_socket_t fd) {
    ::shutdown(fd, SD_SEND);
}
void prepareSocket(curl_socket_t fd) {
    u_long on = 1;
    ::ioctlsocket(fd, FIONBIO, &on);
}
int socketError() {
    return ::WSAGetLastError();
}
bool connectPending(int error) {
    return error == WSAEWOULDBLOCK;
}
int pollSocket(pollfd* p, int ms) {
    return ::WSAPoll(p, 1, ms);
}
bool interrupted() {
    return false;
}
std::string describeError(int error) {
    return "error " + std::to_string(error);
}
#else
void closeSocket(curl_socket_t fd) {
    ::close(fd);
}
void stopSending(curl_socket_t fd) {
    ::shutdown(fd, SHUT_WR);
}
// Non-blocking for the timed connect; never inherited by a program started meanwhile.
void prepareSocket(curl_socket_t fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}
int socketError() {
    return errno;
}
bool connectPending(int error) {
    return error == EINPROGRESS;
}
int pollSocket(pollfd* p, int ms) {
    return ::poll(p, 1, ms);
}
bool interrupted() {
    return errno == EINTR;
}
std::string describeError(int error) {
    return std::strerror(error);
}
#endif

// The connection is made here, so that its own time-out holds for it alone: libcurl's connect
// time-out would also cover the greeting, STARTTLS and the login, whose replies each have one.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* s = static_cast<Session*>(user);
    curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
    if (fd == CURL_SOCKET_BAD) return CURL_SOCKET_BAD;
    prepareSocket(fd);
    int error = 0;
    if (::connect(fd, &address->addr, address->addrlen) != 0) {
        error = socketError();
        if (connectPending(error)) {
            pollfd p{};
            p.fd = fd;
            p.events = POLLOUT;
            int ready;
            do {
                ready = pollSocket(&p, int(s->connectTimeout.count()));
            } while (ready < 0 && interrupted());
            if (ready == 0) {
                s->connectTimedOut = true;
                closeSocket(fd);
                return CURL_SOCKET_BAD;
            }
            error = ready < 0 ? socketError() : 0;
            if (ready > 0) {
                socklen_t len = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
            }
        }
    }
    if (error != 0) {
        s->connectError = describeError(error);
        closeSocket(fd);
        return CURL_SOCKET_BAD;
    }
    s->lastActivity = std::chrono::steady_clock::now();
    s->socket = fd;
    return fd;
}

int onSocketOptions(void*, curl_socket_t, curlsocktype) {
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

bool tlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return true;
        default:
            return false;
    }
}

}  // namespace

SmtpResult SmtpClient::send(const std::vector<std::string>& recipients,
                            const std::string& message) const {
    bool loginRefused = false;
    bool withLogin = !account_.password.empty();
    SmtpResult result = attempt(recipients, message, withLogin, loginRefused);
    if (withLogin && loginRefused) {
        // No login the server would take: once more without it, on a connection of its own.
        bool ignored = false;
        result = attempt(recipients, message, false, ignored);
    }
    return result;
}

SmtpResult SmtpClient::attempt(const std::vector<std::string>& recipients,
                               const std::string& message, bool withLogin,
                               bool& loginRefused) const {
    SmtpResult result;
    auto fail = [&](SmtpFailure failure, const std::string& detail) {
        result.failure = failure;
        result.detail = detail;
        return result;
    };
    if (!MailMessage::addressUsable(account_.sender)) return fail(SmtpFailure::Other, "sender");
    if (recipients.empty()) return fail(SmtpFailure::Other, "no recipient");
    for (const std::string& r : recipients)
        if (!MailMessage::addressUsable(r)) return fail(SmtpFailure::Other, "recipient");

    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || account_.server.empty() ||
        curl_url_set(url.get(), CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, account_.server.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, std::to_string(account_.port).c_str(), 0) !=
            CURLUE_OK)
        return fail(SmtpFailure::Unreachable, "not a server name: " + account_.server);

    // Declared before the handle: libcurl may still call back while the handle is cleaned up.
    Session session;
    session.connectTimeout = options_.connectTimeout;
    session.idleTimeout = options_.replyTimeout;
    session.messageReplyTimeout = options_.messageReplyTimeout;
    session.message = &message;
    session.needsUtf8 = firstNotAscii(account_.sender, recipients);
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_slist* raw = nullptr;
    for (const std::string& r : recipients) raw = curl_slist_append(raw, ("<" + r + ">").c_str());
    std::unique_ptr<curl_slist, SlistDeleter> rcpt(raw);
    const std::string from = "<" + account_.sender + ">";

    globalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return fail(SmtpFailure::Other, "cannot start the SMTP client");
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // straight to the server, whatever the env says
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // One session per handle, closed when the transfer ends: its QUIT then goes while the
    // time-outs of onProgress still hold, not at the handle's clean-up.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &session);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // STARTTLS whenever offered, with the certificate and the host name checked. A server that
    // offers none is used as it is, unless a password would then cross in the clear.
    const bool tlsRequired = withLogin && !account_.allowPlainLogin;
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, account_.caFile.c_str());
    if (withLogin) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account_.sender.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account_.password.c_str());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    // Time-outs: the connection (made by onOpenSocket), each reply of the server, and any other
    // wait for the other side (onProgress). libcurl's connect time-out, which would cover the
    // whole phase from greeting to login, only bounds a server that keeps trickling; its
    // response time-out is the longest a reply may take, the one to the end of the message.
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &session);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, onSocketOptions);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(std::max(options_.replyTimeout, options_.messageReplyTimeout).count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(kLoginPhaseLimit.count()));
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &session);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // The trace goes to onTrace only, which reads no credential; nothing reaches stderr.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onTrace);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) {
        result.sent = true;
        result.authenticated = withLogin && session.loginAccepted;
        return result;
    }
    const std::string detail = *errorText ? errorText : curl_easy_strerror(code);
    if (code == CURLE_LOGIN_DENIED) {
        loginRefused = true;
        return fail(SmtpFailure::Other, "login refused");
    }
    if (session.connectTimedOut)
        return fail(
            SmtpFailure::Unreachable,
            "no connection within " + std::to_string(options_.connectTimeout.count()) + " ms");
    if (code == CURLE_COULDNT_RESOLVE_HOST) return fail(SmtpFailure::Unreachable, detail);
    if (code == CURLE_COULDNT_CONNECT)
        return fail(SmtpFailure::Unreachable,
                    session.connectError.empty() ? detail : session.connectError);
    if (session.expiredLimit.count() > 0 || code == CURLE_OPERATION_TIMEDOUT) {
        // libcurl's own time-outs are the longer ones: the reply to the end of the message, or
        // a server that kept trickling until the login phase ran out.
        const std::chrono::milliseconds limit =
            session.expiredLimit.count() > 0 ? session.expiredLimit
            : session.dataAccepted ? std::chrono::milliseconds(options_.messageReplyTimeout)
                                   : std::chrono::milliseconds(kLoginPhaseLimit);
        result.timeLimit = std::chrono::duration_cast<std::chrono::seconds>(limit);
        return fail(SmtpFailure::TimedOut,
                    "no answer for " + std::to_string(result.timeLimit.count()) + " s");
    }
    if (session.utf8Missing) {
        result.refusedAddress = session.needsUtf8;
        return fail(SmtpFailure::NeedsUtf8, "the server offers no SMTPUTF8");
    }
    if (code == CURLE_USE_SSL_FAILED && !session.startTlsSent)
        return fail(SmtpFailure::NoEncryption, "the server offers no STARTTLS");
    if (tlsFailure(code)) return fail(SmtpFailure::Tls, detail);
    result.serverReply = session.lastReply;
    // 552 is the size refusal of RFC 1870 and RFC 5321: on MAIL when SIZE= announced the
    // message, or as the reply to the message itself.
    const bool tooLarge = session.lastCode == 552;
    if (session.stage == "MAIL")
        return fail(tooLarge && session.sizeDeclared ? SmtpFailure::SizeRefused
                                                     : SmtpFailure::SenderRefused,
                    detail);
    if (session.stage == "RCPT") {
        result.refusedAddress = session.recipient;
        return fail(SmtpFailure::RecipientRefused, detail);
    }
    if (session.stage == "DATA") {
        // Cut off during the upload or before its reply: nothing was refused.
        if (session.dataAccepted && !session.messageReplied) {
            result.serverReply.clear();
            return fail(SmtpFailure::Other, detail);
        }
        return fail(tooLarge && session.messageReplied ? SmtpFailure::SizeRefused
                                                       : SmtpFailure::MessageRefused,
                    detail);
    }
    return fail(SmtpFailure::Other, detail);
}

}  // namespace net

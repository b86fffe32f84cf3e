#include "smtp_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "mail_message.h"

namespace net {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one session told us, gathered from libcurl's protocol trace. Only command verbs, the
// address of a RCPT and the server's replies are kept: the lines of the login exchange carry
// the credentials and are never looked at.
struct Session {
    std::chrono::milliseconds connectTimeout;
    bool connectTimedOut = false;
    int connectErrno = 0;
    std::string stage;  // verb of the last command sent
    std::string recipient;
    bool inLogin = false;
    bool loginAccepted = false;
    std::string lastReply;
    bool quitting = false;
    // the message upload
    const std::string* message = nullptr;
    size_t sent = 0;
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

int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* s = static_cast<Session*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (s->inLogin) return 0;  // user name and password, Base64: not ours to read
        std::string line(data, size);
        std::string verb = line.substr(0, line.find_first_of(" :\r\n"));
        for (char& c : verb)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // QUIT ends every session, failed or not: the stage and reply that explain a failure
        // are the ones before it.
        if (verb == "QUIT") s->quitting = true;
        if (s->quitting) return 0;
        s->stage = verb;
        if (verb == "AUTH") s->inLogin = true;
        if (verb == "RCPT") {
            auto open = line.find('<'), close = line.find('>');
            if (open != std::string::npos && close != std::string::npos && close > open)
                s->recipient = line.substr(open + 1, close - open - 1);
        }
    } else if (type == CURLINFO_HEADER_IN && !s->quitting) {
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
    }
    return 0;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* s = static_cast<Session*>(user);
    size_t n = std::min(size * count, s->message->size() - s->sent);
    std::memcpy(buffer, s->message->data() + s->sent, n);
    s->sent += n;
    return n;
}

// The connection is made here, so that its own time-out holds for it alone: libcurl's connect
// time-out would also cover the greeting, STARTTLS and the login, whose replies each have one.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* s = static_cast<Session*>(user);
    int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0) return CURL_SOCKET_BAD;
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, &address->addr, address->addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, int(s->connectTimeout.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            s->connectTimedOut = true;
            ::close(fd);
            return CURL_SOCKET_BAD;
        }
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
        rc = error ? -1 : 0;
        errno = error;
    }
    if (rc != 0) {
        s->connectErrno = errno;
        ::close(fd);
        return CURL_SOCKET_BAD;
    }
    return fd;
}

int onSocketOptions(void*, curl_socket_t, curlsocktype) { return CURL_SOCKOPT_ALREADY_CONNECTED; }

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

    globalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return fail(SmtpFailure::Other, "cannot start the SMTP client");
    curl_slist* raw = nullptr;
    for (const std::string& r : recipients) raw = curl_slist_append(raw, ("<" + r + ">").c_str());
    std::unique_ptr<curl_slist, SlistDeleter> rcpt(raw);
    const std::string from = "<" + account_.sender + ">";

    Session session;
    session.connectTimeout = options_.connectTimeout;
    session.message = &message;
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // straight to the server, whatever the env says
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &session);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // STARTTLS whenever offered, with the certificate and the host name checked; a server
    // that offers none is used as it is.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, account_.caFile.c_str());
    if (withLogin) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account_.sender.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account_.password.c_str());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    // Time-outs: the connection (made by onOpenSocket), each reply of the server, and an upload
    // that stops moving. The connect phase as a whole (greeting to login) gets a bound that
    // only a server trickling its replies could reach.
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &session);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, onSocketOptions);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(options_.replyTimeout.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     long(options_.connectTimeout.count() + 8 * options_.replyTimeout.count() * 1000));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(options_.replyTimeout.count()));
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
        return fail(SmtpFailure::Unreachable,
                    "no connection within " + std::to_string(options_.connectTimeout.count()) +
                        " ms");
    if (code == CURLE_COULDNT_RESOLVE_HOST) return fail(SmtpFailure::Unreachable, detail);
    if (code == CURLE_COULDNT_CONNECT)
        return fail(SmtpFailure::Unreachable,
                    session.connectErrno ? std::strerror(session.connectErrno) : detail);
    if (code == CURLE_OPERATION_TIMEDOUT) return fail(SmtpFailure::TimedOut, detail);
    if (tlsFailure(code)) return fail(SmtpFailure::Tls, detail);
    result.serverReply = session.lastReply;
    if (session.stage == "MAIL") return fail(SmtpFailure::SenderRefused, detail);
    if (session.stage == "RCPT") {
        result.refusedAddress = session.recipient;
        return fail(SmtpFailure::RecipientRefused, detail);
    }
    if (session.stage == "DATA") return fail(SmtpFailure::MessageRefused, detail);
    return fail(SmtpFailure::Other, detail);
}

}  // namespace net

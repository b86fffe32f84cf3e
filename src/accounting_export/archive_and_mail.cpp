#include "accounting_export/archive_and_mail.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "accounting_export/export_state.h"
#include "accounting_export/vdmail.h"
#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"
#include "platform/context/context.h"

namespace accounting {

namespace {

constexpr int kLevel = 9;  // the smallest archive
constexpr const char* kBody = "Arquivo para importação pelo sistema Mastermaq";
constexpr const char* kTitle = "Atenção";

// ".\MMQ\DATA.TXT" -> "MMQ/DATA.TXT": the folder and the name, without drive or leading dot.
std::string entryName(const std::string& path) {
    std::string name = path;
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
    while (name.rfind(".\\", 0) == 0 || name.rfind("\\", 0) == 0)
        name.erase(0, name[0] == '.' ? 2 : 1);
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

std::optional<std::string> readWhole(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the archive and reads it back: true only when it holds every file, in order, whole.
bool makeArchive(const os::System& os, const std::string& archivePath,
                 const std::vector<std::string>& files) {
    try {
        const std::string hostArchive = os.hostPath(archivePath);
        std::vector<std::pair<std::string, std::string>> entries;  // entry name, host file
        for (const std::string& f : files) entries.emplace_back(entryName(f), os.hostPath(f));
        archive::ZipWriter writer;
        if (!writer.create(hostArchive)) return false;
        for (const auto& [entry, host] : entries)
            if (!writer.add(host, entry, kLevel)) return false;
        if (!writer.close()) return false;

        archive::ZipReader reader;
        if (files.empty() || !reader.open(hostArchive)) return false;
        std::vector<std::string> names = reader.names();
        if (names.size() != entries.size()) return false;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (names[i] != entries[i].first) return false;
            std::optional<std::string> stored = reader.read(names[i]);
            std::optional<std::string> original = readWhole(entries[i].second);
            if (!stored || !original || *stored != *original) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;  // a path the drive table refuses
    }
}

// "3 segundos", "10 minutos": the limit as the user reads it.
std::string limitText(std::chrono::seconds limit) {
    const long long n = limit.count();
    if (n >= 60 && n % 60 == 0) return std::to_string(n / 60) + (n == 60 ? " minuto" : " minutos");
    return std::to_string(n) + (n == 1 ? " segundo" : " segundos");
}

std::string why(const MailOutcome& mail) {
    using P = MailOutcome::Problem;
    using F = net::SmtpFailure;
    const net::SmtpAccount& a = mail.account;
    const net::SmtpResult& r = mail.smtp;
    std::string text;
    switch (mail.problem) {
        case P::None:
            break;
        case P::NotConfigured:
            return "O servidor de e-mail não está configurado (launcher.conf, seção [mail]).";
        case P::NoRecipient:
            return "Nenhum destinatário foi informado.";
        case P::BadValue:
            return "Um endereço de e-mail, o assunto ou o nome de um arquivo contém caracteres não "
                   "permitidos.";
        case P::Smtp:
            switch (r.failure) {
                case F::None:
                    break;
                case F::Unreachable:
                    text = "Não foi possível conectar ao servidor de e-mail " + a.server +
                           ", porta " + std::to_string(a.port) + ".";
                    break;
                case F::TimedOut:
                    text = "O servidor de e-mail " + a.server +
                           " não respondeu dentro do tempo limite (" + limitText(r.timeLimit) +
                           ").";
                    break;
                case F::Tls:
                    text =
                        "Não foi possível estabelecer a conexão segura com o servidor de e-mail " +
                        a.server + " (certificado não confirmado ou TLS recusado).";
                    break;
                case F::NoEncryption:
                    text = "O servidor de e-mail " + a.server +
                           " não oferece conexão criptografada (STARTTLS), e a senha só é enviada "
                           "por conexão criptografada. Nada foi enviado.";
                    break;
                case F::NeedsUtf8:
                    text = "O endereço " + r.refusedAddress +
                           " tem letras fora do ASCII, e o servidor de e-mail " + a.server +
                           " não aceita endereços assim (não oferece SMTPUTF8).";
                    break;
                case F::SizeRefused:
                    text = "O servidor de e-mail recusou a mensagem por causa do tamanho.";
                    break;
                case F::SenderRefused:
                    text = "O servidor de e-mail recusou o remetente " + a.sender + ".";
                    break;
                case F::RecipientRefused:
                    text = "O servidor de e-mail recusou o destinatário " + r.refusedAddress + ".";
                    break;
                case F::MessageRefused:
                    text = "O servidor de e-mail recusou a mensagem.";
                    break;
                case F::Other:
                    text = "O servidor de e-mail interrompeu o envio.";
                    break;
            }
            if (!r.serverReply.empty()) text += "\nResposta do servidor: " + r.serverReply;
            return text;
    }
    return text;
}

}  // namespace

std::string archiveName(const rt::Date& first, const rt::Date& last) {
    auto digits = [](const rt::Date& d) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%04d", d.day(), d.month(), d.year());
        return std::string(text);
    };
    return "KRIX_" + digits(first) + "_" + digits(last) + ".ZIP";
}

bool archiveAndMail(Context& ctx, const std::string& name, const std::vector<std::string>& files,
                    const std::string& officeAddress, const std::string& ownAddress,
                    std::string* notSentBox) {
    const std::string fullPath = exportFolderPath(ctx, name);
    const std::string notSent =
        "O arquivo " + fullPath + " não foi enviado para " + officeAddress + ".\n";

    bool made = false;
    ctx.ui.waitWindow("Gerando arquivo " + fullPath, "Aguarde",
                      [&] { made = makeArchive(ctx.os, ".\\MMQ\\" + name, files); });
    auto stop = [&](const std::string& text) {
        ctx.ui.msgStop(text, kTitle);
        if (notSentBox) *notSentBox = text;
        return false;
    };
    // Nothing is mailed: a message without its archive would be of no use to the office.
    if (!made) return stop(notSent + "O arquivo compactado não pôde ser gerado.");

    MailOutcome mail;
    ctx.ui.waitWindow("Enviando o arquivo " + fullPath + " para " + officeAddress, "Aguarde", [&] {
        mail = VDMAIL(ctx, std::vector<std::string>{officeAddress}, std::vector<std::string>{},
                      name + " (" + ownAddress + ")", std::string(kBody),
                      std::vector<std::string>{fullPath});
    });
    if (!mail.sent) return stop(notSent + why(mail));
    return true;
}

}  // namespace accounting

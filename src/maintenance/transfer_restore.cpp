// The restore of the transfer archive: RESTAURA_ARQ_TRANS.
#include <cstdio>
#include <ctime>

#include "platform/context/context.h"
#include "platform/os/batch_runner.h"
#include "platform/runtime/ascii_case.h"
#include "transfer.h"
#include "transfer_files.h"

namespace maintenance {

namespace {

constexpr const char* kBatch = "RESTBOFF.BAT";
// Run by its path in the installation directory: a bare name would be looked for in the
// launcher's program folder first, where a stray batch file of that name could run instead.
constexpr const char* kBatchHere = ".\\RESTBOFF.BAT";
constexpr const char* kAttention = "Atenção";
constexpr const char* kInvalidArchive = "Arquivo de transferência inválido.";

// Whether the path reaches the archiver as one plain word of the batch line: no blank, no
// control character, and none of the characters the command interpreter gives a meaning of
// its own (redirection, pipes, variables, quoting, separators), nor masks the archiver would
// expand.
bool plainBatchArgument(const std::string& path) {
    if (path.empty()) return false;
    for (unsigned char c : path) {
        if (c <= 0x20 || c == 0x7F) return false;
        switch (c) {
            case '&':
            case '|':
            case '<':
            case '>':
            case '^':
            case '%':
            case '"':
            case '(':
            case ')':
            case ';':
            case ',':
            case '=':
            case '!':
            case '*':
            case '?':
                return false;
            default:
                break;
        }
    }
    return true;
}

// The archive's last writing as "dd/mm/yyyy" and "HH:MM:SS" (local time).
std::pair<std::string, std::string> fileDateTime(Context& ctx, const std::string& path) {
    const auto time = ctx.os.fileTime(path);
    if (!time) return {std::string(10, ' '), std::string(8, ' ')};
    std::tm tm{};
    localtime_r(&time->modified, &tm);
    char date[48], clock[48];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900);
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return {date, clock};
}

}  // namespace

void RESTAURA_ARQ_TRANS(Context& ctx) {
    if (!createEmptyBatch(ctx, kBatch)) return;
    if (!ctx.ui.yesNo(std::string(kCloseModulesWarning) +
                          "Confirma RESTAURAÇÃO do arquivo de transferência ?",
                      kAttention))
        return;
    if (!ctx.os.fileExists(kArchiver)) {
        ctx.ui.msgStop(kAskForArchiver, kAttention);
        return;
    }

    std::string archive = kTransferArchive;
    if (!ctx.os.fileExists(kTransferArchive)) {
        const std::string chosen = ctx.ui.chooseOpenFile("Selecione o arquivo de transferência",
                                                         kTransferArchive, ctx.os.hostCurrentDir());
        if (chosen.size() < 12 ||
            rt::upperAscii(chosen.substr(chosen.size() - 12)) != kTransferArchive) {
            ctx.ui.msgStop(kInvalidArchive, kAttention);
            return;
        }
        // The chooser answers with a host path; the batch line needs the system's own form.
        const auto systemForm = ctx.os.systemPath(chosen);
        if (!systemForm) {
            ctx.ui.msgStop(kInvalidArchive, kAttention);
            return;
        }
        archive = *systemForm;
    }
    if (!plainBatchArgument(archive)) {
        ctx.ui.msgStop(kInvalidArchive, kAttention);
        return;
    }

    const auto [date, clock] = fileDateTime(ctx, archive);
    if (!ctx.ui.yesNo("Arquivo: " + archive + "\r\nData: " + date + "\r\nHora: " + clock +
                          "\r\n\r\nConfirma restauração ?",
                      kAttention))
        return;
    if (!writeBatch(ctx, kBatch, {"ARJ x -y -r " + archive, "@CLS", "@EXIT"})) return;

    // An archive holding anything the generation does not take (a program that the next run
    // would start, a batch file) is refused whole; an archiver that hangs is ended. Either
    // way the run fails, and the archive is kept.
    int status = -1;
    ctx.ui.waitWindow("Restaurando arquivo...", "Aguarde", [&] {
        status = os::runBatch(
            ctx.os, kBatchHere, [&ctx] { ctx.ui.processEvents(); }, generatedFiles());
    });
    ctx.os.deleteFile(kBatch);

    if (status != 0) {
        // The archive stays where it is, for another try; the window stays open.
        ctx.ui.msgStop("Ocorreu um erro na restauração do arquivo " + archive +
                           ". O arquivo de transferência foi mantido.",
                       kAttention);
        return;
    }
    ctx.os.deleteFile(archive);
    ctx.ui.msgInfo("O arquivo foi restaurado.", kAttention);
    ctx.ui.closeMainWindow();
}

}  // namespace maintenance

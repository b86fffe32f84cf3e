#include "transfer.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "platform/context/context.h"
#include "platform/runtime/ascii_case.h"
#include "platform/runtime/mem_vars.h"
#include "shared/mem_file.h"
#include "transfer_files.h"

namespace maintenance {

namespace {

constexpr const char* kBatch = "COPIBOFF.BAT";
// Run by its path in the installation directory: a bare name would be looked for in the
// launcher's program folder first, where a stray batch file of that name could run instead.
constexpr const char* kBatchHere = ".\\COPIBOFF.BAT";
constexpr const char* kUnitFile = "TipMidia.MEM";
constexpr const char* kUnitFileBase = "TipMidia";  // MEMSAVE adds ".mem"
constexpr const char* kUnitVar = "NTIPMIDIA";
constexpr const char* kAttention = "Atenção";

// What each storage unit asks and says when a check fails; the letter follows the texts of
// the present and writable checks.
struct StorageUnit {
    const char* prompt;      // nullptr: the letter is "A" and is not asked
    const char* letterRule;  // shown while the letter is A, B or C
    const char* notPresent;  // nullptr: presence is not tested
    const char* notWritable;
    const char* tooSmall;
};

const StorageUnit kUnits[4] = {
    {nullptr, nullptr, nullptr, "Disquete não encontrado na unidade ",
     "Arquivo maior que o espaço livre no disquete. Utilize Pen-Drive, CD Regravável ou outra "
     "Unidade de Disco."},
    {"Letra do Pen-Drive (USB)", "A letra do Pen-Drive deve ser D ou superior.",
     "Pen-Drive não encontrado na unidade ", "Não é possível gravar no Pen-Drive da unidade ",
     "Arquivo maior que o espaço livre no Pen-Drive. Libere espaço na unidade e tente "
     "novamente."},
    {"Letra do CD Regravável (CD-RW)", "A letra do CD Regravável deve ser D ou superior.",
     "CD Regravável não encontrado na unidade ", "Não é possível gravar no CD da unidade ",
     "Arquivo maior que o espaço livre no CD Regravável. Libere espaço na unidade e tente "
     "novamente."},
    {"Letra da Unidade de Disco (HD)", "A letra da Unidade de Disco deve ser D ou superior.",
     "Disco não encontrado na unidade ", "Não é possível gravar na Unidade de Disco ",
     "Arquivo maior que o espaço livre na Unidade de Disco. Libere espaço na unidade e tente "
     "novamente."},
};

// The one-character picture "!": a letter in capitals, a blank when nothing was typed.
std::string oneCapital(const std::string& entry) {
    return std::string(1, entry.empty() ? ' ' : rt::upperAscii(entry[0]));
}

// The unit the dialog starts at: the saved one, or the diskette when none was saved, the saved
// value is not a number, or it is 0.
int startingUnit(Context& ctx) {
    const auto value = ctx.vars.get(kUnitVar);
    const auto* number = value ? std::get_if<rt::Number>(&*value) : nullptr;
    if (!number || number->value == 0 || !std::isfinite(number->value)) return 1;
    if (std::fabs(number->value) > 1e6) return -1;  // no radio button of that position
    return static_cast<int>(number->value);
}

// Asks the letter (units 2 to 4) and runs the unit's checks; false when one failed (its box has
// been shown). `letter` gets the drive letter, a blank for a unit outside 1 to 4.
bool checkStorageUnit(Context& ctx, int unit, const std::string& localArchive,
                      std::string& letter) {
    letter = " ";
    if (unit < 1 || unit > 4) return true;
    const StorageUnit& rules = kUnits[unit - 1];
    if (!rules.prompt) {
        letter = "A";
    } else {
        for (;;) {
            ctx.ui.dlgGet("Confirme", rules.prompt, letter, "!");
            letter = oneCapital(letter);
            if (letter != "A" && letter != "B" && letter != "C") break;
            ctx.ui.msgStop(rules.letterRule, kAttention);
        }
    }
    const char drive = letter[0];
    if (rules.notPresent && !ctx.os.drivePresent(drive)) {
        ctx.ui.msgStop(rules.notPresent + letter, kAttention);
        return false;
    }
    if (!ctx.os.driveWritable(drive)) {
        ctx.ui.msgStop(rules.notWritable + letter, kAttention);
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(ctx.os.fileSize(localArchive).value_or(0));
    if (size > ctx.os.driveFreeBytes(drive)) {
        ctx.ui.msgStop(rules.tooSmall, kAttention);
        return false;
    }
    return true;
}

// Whether two of the system's paths name one existing file.
bool sameFile(Context& ctx, const std::string& a, const std::string& b) {
    try {
        std::error_code ec;
        return std::filesystem::equivalent(ctx.os.hostPath(a), ctx.os.hostPath(b), ec);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// Copies the archive, keeping its times; a failure goes to the error dialog with Retry.
bool copyArchive(Context& ctx, const std::string& from, const std::string& to) {
    return ctx.errors.retryLoop([&] { return ctx.os.copyFile(from, to) == os::CopyResult::Ok; },
                                [&] {
                                    rt::Error e;
                                    e.genCode = rt::gencode::kCreate;
                                    e.description = "Create error";
                                    e.operation = "COPY FILE";
                                    e.fileName = to;
                                    e.canRetry = true;
                                    e.canDefault = true;
                                    return e;
                                });
}

// The second half of the generation: the offer to copy the archive to another storage unit, the
// unit checks and the copy. Returns false when the operation must end without closing the
// main window (a failed unit check).
bool offerCopy(Context& ctx, char currentDrive, const std::string& installPath) {
    const std::string localArchive =
        std::string(1, currentDrive) + ":\\" + installPath + "\\" + kTransferArchive;
    if (!ctx.ui.yesNo("Foi gerado o arquivo " + localArchive +
                          ". Deseja copiar o arquivo em outra unidade de armazenamento ?",
                      "Confirmação"))
        return true;

    rt::MemVars::Frame frame(ctx.vars);
    ctx.vars.setPrivate(kUnitVar, rt::NoValue{});
    const shared::MemFileDeps mem{ctx.vars, ctx.errors, ctx.os};
    if (ctx.os.fileExists(kUnitFile)) shared::MEMRESTORE(mem, kUnitFile);
    int unit = startingUnit(ctx);
    ctx.ui.tipoMidia(unit);
    ctx.vars.assign(kUnitVar, rt::Number::whole(unit));
    shared::MEMSAVE(mem, kUnitFileBase, kUnitVar);

    std::string letter;
    if (!checkStorageUnit(ctx, unit, localArchive, letter)) return false;

    const std::string targetFolder = letter + ":\\" + installPath + "\\";
    const std::string targetFile = targetFolder + kTransferArchive;
    if (!ctx.os.dirExists(targetFolder)) CRIAPATH(ctx, targetFolder);
    if (!ctx.os.dirExists(targetFolder)) {
        // The local archive is kept: it is the only copy of the work just done.
        ctx.ui.msgStop("Não foi possível criar a pasta " + letter + ":\\" + installPath +
                           " para gravar o arquivo " + kTransferArchive,
                       kAttention);
        return true;
    }

    // A unit letter that names the installation's own drive (or another letter for the same
    // folder) makes the target the local archive itself: deleting the "old" target would delete
    // the only archive. Nothing is copied; the archive stays and the copy counts as failed.
    if (sameFile(ctx, localArchive, targetFile)) {
        ctx.ui.msgStop("Não foi possível gravar o arquivo " + targetFile, kAttention);
        return true;
    }
    if (ctx.os.fileExists(targetFile)) ctx.os.deleteFile(targetFile);
    bool copied = false;
    ctx.ui.waitWindow("Copiando arquivo " + localArchive + " para " + targetFile + "...", "Aguarde",
                      [&] { copied = copyArchive(ctx, localArchive, targetFile); });
    if (copied && ctx.os.fileExists(targetFile)) {
        if (!deleteWithRetries(ctx, localArchive))
            ctx.ui.msgStop("Não foi possível apagar o arquivo " + localArchive + ".", kAttention);
        ctx.ui.msgInfo("O arquivo foi copiado para " + targetFile, kAttention);
    } else {
        ctx.ui.msgStop("Não foi possível gravar o arquivo " + targetFile, kAttention);
    }
    return true;
}

}  // namespace

void MENU_TRANS_BOFF(Context& ctx) {
    switch (ctx.ui.menuTransBoff()) {
        case 201:
            GERA_ARQ_TRANS(ctx);
            break;
        case 202:
            RESTAURA_ARQ_TRANS(ctx);
            break;
        default:
            break;  // 299 or the dialog closed
    }
}

void GERA_ARQ_TRANS(Context& ctx) {
    const std::string installPath = ctx.os.currentDirNoDrive();
    const char currentDrive = ctx.os.currentDrive();
    if (!createEmptyBatch(ctx, kBatch)) return;

    if (!ctx.ui.yesNo(
            std::string(kCloseModulesWarning) + "Confirma GERAÇÃO do arquivo de transferência ?",
            kAttention))
        return;
    if (!ctx.os.fileExists(kArchiver)) {
        ctx.ui.msgStop(kAskForArchiver, kAttention);
        return;
    }
    // An archive of an earlier run must go first: the archiver would add to it, and a failed
    // run must not look like a success.
    if (ctx.os.fileExists(kTransferArchive) && !deleteWithRetries(ctx, kTransferArchive)) {
        ctx.ui.msgStop("Ocorreu um erro na geração do arquivo.", kAttention);
        return;
    }
    if (!writeBatch(ctx, kBatch, {kGenerateLine, "@CLS", "@EXIT"})) return;

    ctx.ui.waitWindow("Gerando arquivo...", "Aguarde",
                      [&] { ctx.os.runAndWait(kBatchHere, [&ctx] { ctx.ui.processEvents(); }); });
    ctx.os.deleteFile(kBatch);
    if (!ctx.os.fileExists(kTransferArchive)) {
        ctx.ui.msgStop("Ocorreu um erro na geração do arquivo.", kAttention);
        return;
    }

    if (!offerCopy(ctx, currentDrive, installPath)) return;
    ctx.ui.closeMainWindow();
}

bool CRIAPATH(Context& ctx, const std::string& path) {
    size_t length = path.size();
    while (length > 0 && path[length - 1] == ' ') --length;
    size_t lead = 0;
    while (lead < path.size() && path[lead] == ' ') ++lead;
    length = length > lead ? length - lead : 0;
    // Level by level from the first folder: the drive's root is never made.
    for (size_t i = 3; i < length && i < path.size(); ++i)
        if (path[i] == '\\') ctx.os.makeDir(path.substr(0, i + 1));
    ctx.os.makeDir(path);
    return true;
}

}  // namespace maintenance

#include "backup.h"

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context/context.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/code_page.h"
#include "platform/runtime/date.h"
#include "shared/mem_file.h"

namespace maintenance {

namespace {

// The module data directories in the order they are copied, each with its backup subfolder.
struct ModuleDir {
    const char* dataDir;
    const char* subFolder;
};
constexpr ModuleDir kModuleDirs[] = {{"BIL", "BIL"}, {"STK", "STK"}, {"BNK", "BNK"},
                                     {"APY", "APY"}, {"ARC", "ARC"}, {"LDG", "LDG"},
                                     {"TXB", "TXB"}, {"PAY", "PAY"}, {"FXA", "FXA"}};

constexpr const char* kBusyStamp = "BACKUP.MEM";
constexpr const char* kFolderSetting = "DIRBKP.MEM";
constexpr const char* kSkipMarker = "NOBACKUP.MEM";
constexpr const char* kExitFolder = "C:\\BACKUPVD";
constexpr const char* kExitStamp = "C:\\BACKUPVD\\DATABACK.MEM";
constexpr const char* kCrLf = "\r\n";

// Why a table is missing from the copy, as the manual backup's closing alert says it.
enum class LeftOut { No, InUse, NotOpened, NotWritten };

const char* reasonText(LeftOut why) {
    switch (why) {
        case LeftOut::InUse:
            return "em uso em outro computador da rede";
        case LeftOut::NotOpened:
            return "não foi possível abrir o arquivo";
        default:
            return "não foi possível gravar a cópia";
    }
}

bool startsWith(std::string_view name, std::string_view prefix) {
    return name.substr(0, prefix.size()) == prefix;
}

// The names are compared as the listing spells them: the module programs write them in
// capitals, and only their own work and saved tables ("SAVE", "SALV", digits), the shared
// postal-code table "CEP" and, at the exit, the work tables "TEMP" are left out.
bool selected(const std::string& name, bool exitTime) {
    if (startsWith(name, "CEP.") || startsWith(name, "SALV") || startsWith(name, "SAVE"))
        return false;
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') return false;
    if (exitTime && startsWith(name, "TEMP")) return false;
    return true;
}

// A stamp counts only through its file date: the local date of its last writing.
bool datedToday(Context& ctx, const std::string& path) {
    const auto time = ctx.os.fileTime(path);
    if (!time) return false;
    std::tm tm{};
    localtime_r(&time->modified, &tm);
    return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) == rt::Date::today();
}

// "D:\COPIAS" + "BACKUPVD": a chosen drive root ("D:\") already ends in its separator.
std::string join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    return folder + "\\" + name;
}

// The folder chooser speaks host paths; the backup works with the system's own form, which is
// also what DIRBKP.MEM keeps for the other workstations. A folder kept from a drive this
// workstation does not have proposes nothing.
std::string hostForm(Context& ctx, const std::string& folder) {
    if (folder.empty()) return {};
    try {
        return ctx.os.hostPath(folder);
    } catch (const std::invalid_argument&) {
        return {};
    }
}

// Deletes BACKUP.MEM on every way out of the manual backup once it has been written,
// also when the program is ended meanwhile.
class BusyStamp {
  public:
    explicit BusyStamp(Context& ctx) : ctx_(ctx) {}
    ~BusyStamp() {
        try {
            ctx_.os.deleteFile(kBusyStamp);
        } catch (...) {
        }
    }
    BusyStamp(const BusyStamp&) = delete;
    BusyStamp& operator=(const BusyStamp&) = delete;

  private:
    Context& ctx_;
};

void closeQuietly(Context& ctx, const std::string& alias) {
    if (alias.empty()) return;
    try {
        if (ctx.db.find(alias)) ctx.db.close(alias);
    } catch (...) {
    }
}

// The protected step: open shared under the default alias, lock whole with one attempt, copy,
// close. Every failure on the way skips this one table without a message there and then; the
// lock goes with the close. `shownFolder` is the subfolder as the wait window names it; null:
// no window. Tells whether the table was left out and why.
LeftOut backupTable(Context& ctx, const std::string& listedPath, const std::string& subFolder,
                    const std::string* shownFolder) {
    if (!ctx.os.fileExists(listedPath)) return LeftOut::No;
    rt::ErrorHandler::QuietScope quiet(ctx.errors);
    std::string alias;
    LeftOut result = LeftOut::NotOpened;
    try {
        dbf::Table* table = ctx.db.use(listedPath);
        // A refused open is another program's exclusive use (the network-error flag tells).
        if (!table) return ctx.db.netErr() ? LeftOut::InUse : LeftOut::NotOpened;
        alias = table->alias();
        result = LeftOut::InUse;
        if (table->lockFile()) {
            result = LeftOut::NotWritten;
            const std::string target = join(subFolder, alias + ".DBF");
            bool copied = false;
            if (shownFolder) {
                ctx.ui.waitWindow("Copiando arquivo " + listedPath + " para " + *shownFolder +
                                      "\\" + alias + ".DBF",
                                  "Aguarde", [&] { copied = COPYDBF(ctx, target); });
            } else {
                copied = COPYDBF(ctx, target);
            }
            if (copied) result = LeftOut::No;
        }
    } catch (const rt::ProgramExit&) {
        closeQuietly(ctx, alias);
        throw;
    } catch (...) {
    }
    closeQuietly(ctx, alias);
    return result;
}

// Step by step through the module directories: `target` is the backup folder for the os calls,
// `shownTarget` the same folder as the wait windows spell it (manual backup only). Returns one
// line per table left out: its path as listed and why.
std::vector<std::string> copyModules(Context& ctx, const std::string& target,
                                     const std::string* shownTarget) {
    const bool exitTime = shownTarget == nullptr;
    std::vector<std::string> leftOut;
    for (const auto& module : kModuleDirs) {
        const std::string dataDir = std::string(".\\") + module.dataDir;
        if (!ctx.os.dirExists(dataDir)) continue;
        const auto names = ctx.os.listFiles(dataDir, "*.DBF");
        if (names.empty()) continue;
        const std::string subFolder = join(target, module.subFolder);
        if (!ctx.os.dirExists(subFolder)) ctx.os.makeDir(subFolder);
        std::string shownSub;
        if (shownTarget) shownSub = *shownTarget + "\\" + module.subFolder;
        for (const auto& name : names) {
            if (!selected(name, exitTime)) continue;
            const std::string listed = dataDir + "\\" + name;
            const LeftOut why = backupTable(ctx, listed, subFolder, exitTime ? nullptr : &shownSub);
            if (why != LeftOut::No) leftOut.push_back(listed + " - " + reasonText(why));
        }
    }
    return leftOut;
}

}  // namespace

void BACKUPVD(Context& ctx) {
    rt::MemVars::Frame frame(ctx.vars);
    const shared::MemFileDeps deps{ctx.vars, ctx.errors, ctx.os};

    if (ctx.os.fileExists(kBusyStamp) && datedToday(ctx, kBusyStamp)) {
        ctx.ui.msgStop("O backup está sendo processado em outro computador da rede.", "Atenção");
        return;
    }
    shared::MEMSAVE(deps, kBusyStamp, "*");
    const BusyStamp busy(ctx);

    if (ctx.os.fileExists(kFolderSetting)) shared::MEMRESTORE(deps, kFolderSetting);
    // CDIRBKP holds code page 1252 like every settings file; the chooser speaks UTF-8.
    const std::string proposed = hostForm(ctx, rt::ansiToUtf8(ctx.vars.text("CDIRBKP")));
    const std::string answer = ctx.ui.chooseFolder("Informe a pasta de destino", proposed);
    // The root drive holds every host folder, so only a cancelled chooser gives no folder.
    const std::string chosen =
        answer.empty() ? std::string() : ctx.os.systemPath(answer).value_or(std::string());
    ctx.vars.assign("CDIRBKP", rt::utf8ToAnsi(chosen));
    if (chosen.empty()) return;
    shared::MEMSAVE(deps, kFolderSetting, "CDIRBKP");

    const std::string folder = join(chosen, "BACKUPVD");
    if (!ctx.os.dirExists(folder)) ctx.os.makeDir(folder);
    if (!ctx.os.dirExists(folder)) {
        ctx.ui.msgStop("Não foi possível criar a pasta " + chosen + "\\BACKUPVD", "Atenção");
        return;
    }
    if (!ctx.ui.yesNo("Confirma backup para a pasta " + chosen + " ?", "Confirmação", false))
        return;

    const std::string shown = chosen + "\\BACKUPVD";
    const std::vector<std::string> leftOut = copyModules(ctx, folder, &shown);
    // A backup that misses tables must not pass for a whole one: the user would learn it only
    // when the copy is needed. One alert lists them all; a whole backup ends without a word.
    if (!leftOut.empty()) {
        std::string text = std::string("Os arquivos abaixo não foram copiados:") + kCrLf;
        for (const auto& line : leftOut) text += kCrLf + line;
        ctx.ui.alert(text, "Atenção");
    }
}

void BACKUPVD2(Context& ctx) {
    // Runs as the program ends: it shows nothing, and nothing may escape it.
    try {
        rt::ErrorHandler::QuietScope quiet(ctx.errors);
        if (ctx.os.fileExists(kSkipMarker)) {
            ctx.os.deleteFile(kSkipMarker);
            return;
        }
        if (!ctx.os.drives().find('C')) return;  // no drive C on this workstation
        if (ctx.os.fileExists(kExitStamp) && datedToday(ctx, kExitStamp)) return;
        if (!ctx.os.dirExists("C:\\")) return;
        if (!ctx.os.driveWritable('C')) return;
        if (!ctx.os.dirExists(kExitFolder)) ctx.os.makeDir(kExitFolder);
        if (!ctx.os.dirExists(kExitFolder)) return;

        copyModules(ctx, kExitFolder, nullptr);  // it has no window to tell what it left out

        shared::MEMSAVE({ctx.vars, ctx.errors, ctx.os}, kExitStamp, "*");
    } catch (...) {
    }
}

}  // namespace maintenance

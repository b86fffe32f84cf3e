#include "reindex.h"

#include <string_view>

#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace maintenance {

namespace {

constexpr const char* kNotice = "Aviso";
// For the caller outside the program only: the user answered No and saw no other box.
constexpr const char* kNotConfirmed = "A indexação não foi confirmada.";

// The warning as the system keeps it, in code page 850 (0x87 ç, 0xC6 ã, 0x82 é).
constexpr std::string_view kExclusiveUseWarning850 =
    "A indexa\x87\xC6o de arquivos exige uso exclusivo do sistema, isto \x82, o sistema n\xC6o "
    "pode estar aberto em nenhum outro computador da rede. Antes de confirmar, certifique-se "
    "desta situa\x87\xC6o. Se a indexa\x87\xC6o for executada com o sistema aberto em outro "
    "computador, pode haver danifica\x87\xC6o dos arquivos de dados. Confirma a indexa\x87\xC6o "
    "de arquivos ?";

// One step of the re-index order: the data directory, then the program files tested in the
// launcher's directory with the name passed for each (the first one found decides).
struct ReindexStep {
    const char* dataDir;
    const char* program[2];  // names without ".EXE"; nullptr when only one
};

constexpr ReindexStep kOrder[] = {
    {".\\BNK", {"XBNK", "BNK"}},    {".\\ARC", {"XARC", "ARC"}},   {".\\APY", {"XAPY", "APY"}},
    {".\\STK", {"XSTK", "STK"}},    {".\\BIL", {"XFRB", nullptr}}, {".\\BIL", {"XSVB", nullptr}},
    {".\\BIL", {"XSHOP", nullptr}}, {".\\BIL", {"XBIL", "BIL"}},   {".\\TXB", {"XTXB", nullptr}},
    {".\\LDG", {"XLDG", nullptr}},  {".\\FXA", {"XFXA", nullptr}},
};

// Programs whose Windows program is their own name and which have no DOS program.
constexpr std::string_view kWindowsOnly[] = {"XMFG",  "XSHP", "XPKL", "XRNT", "XWKO",
                                             "XSHOP", "XEQP", "XFRB", "XSVB"};

struct Derived {
    std::string dataDir;
    std::string windowsProgram;
    std::string dosProgram;
};

std::string lastThree(const std::string& name) {
    return name.size() <= 3 ? name : name.substr(name.size() - 3);
}

Derived derive(const std::string& name) {
    Derived d;
    if (name == "PAYROLL")
        d.dataDir = ".\\PAY";
    else if (name == "XMFG" || name == "XSHP")
        d.dataDir = ".\\STK";
    else if (name == "XPKL" || name == "XWKO" || name == "XSHOP" || name == "XFRB" ||
             name == "XSVB")
        d.dataDir = ".\\BIL";
    else if (name == "XRNT")
        d.dataDir = ".\\RNT";
    else if (name == "XCUS")
        d.dataDir = ".\\ARC";
    else if (name == "XEQP")
        d.dataDir = ".\\EQP";
    else
        d.dataDir = ".\\" + lastThree(name);

    if (name == "PAYROLL") {
        d.dosProgram = "PAYROLL.EXE";
        return d;
    }
    d.windowsProgram = name + ".EXE";
    bool windowsOnly = false;
    for (auto w : kWindowsOnly) windowsOnly = windowsOnly || name == w;
    if (!windowsOnly) d.dosProgram = lastThree(name) + ".EXE";
    return d;
}

}  // namespace

rt::Outcome INDEXACAO(Context& ctx) {
    const std::string warning = rt::ansiToUtf8(rt::oemToAnsi(kExclusiveUseWarning850));
    if (!ctx.ui.yesNo(warning, "Aviso Importante !!!", /*defaultYes=*/false))
        return rt::Outcome::stopped(kNotConfirmed);
    rt::Outcome outcome;
    for (const auto& step : kOrder) {
        if (!ctx.os.dirExists(step.dataDir)) continue;
        for (const char* program : step.program) {
            if (program && ctx.os.fileExists(std::string(program) + ".EXE")) {
                // The other programs are still re-indexed; the first failure is what is told.
                std::string stopText;
                if (!INDEXA(ctx, program, &stopText) && outcome.finished)
                    outcome = rt::Outcome::stopped(stopText);
                break;
            }
        }
    }
    return outcome;
}

bool INDEXA(Context& ctx, const std::string& programName, std::string* stopText) {
    const std::string wayBack = "\\" + ctx.os.currentDirNoDrive();
    const Derived d = derive(programName);
    const bool hasWindows = !d.windowsProgram.empty() && ctx.os.fileExists(d.windowsProgram);
    const bool hasDos = !d.dosProgram.empty() && ctx.os.fileExists(d.dosProgram);
    auto stop = [&](const std::string& text) {
        ctx.ui.msgStop(text, kNotice);
        if (stopText) *stopText = text;
        return false;
    };
    if (!hasWindows && !hasDos)
        return stop("Falta o arquivo " + d.windowsProgram + " ou " + d.dosProgram);
    if (!ctx.os.changeDir(d.dataDir)) return stop("Não foi possível executar: " + d.windowsProgram);
    const std::string& program = hasWindows ? d.windowsProgram : d.dosProgram;
    const std::string folder = wayBack == "\\" ? "" : wayBack;
    // The command line is split at blanks: a launcher folder such as "\SISTEMAS VD" would
    // otherwise start "\SISTEMAS" (or nothing) in place of the module program, so a path with a
    // blank is quoted.
    std::string path = folder + "\\" + program;
    if (path.find(' ') != std::string::npos) path = "\"" + path + "\"";
    const bool started = ctx.os.startProgram(path + " INDEXA");
    ctx.os.changeDir(wayBack);
    // No box for a start that failed, as ever; only the caller outside the program learns it.
    if (!started && stopText) *stopText = "Não foi possível iniciar: " + program;
    return started;
}

}  // namespace maintenance

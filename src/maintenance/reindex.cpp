#include "reindex.h"

#include <string_view>

#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace maintenance {

namespace {

constexpr const char* kNotice = "Aviso";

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

void INDEXACAO(Context& ctx) {
    const std::string warning = rt::ansiToUtf8(rt::oemToAnsi(kExclusiveUseWarning850));
    if (!ctx.ui.yesNo(warning, "Aviso Importante !!!", /*defaultYes=*/false)) return;
    for (const auto& step : kOrder) {
        if (!ctx.os.dirExists(step.dataDir)) continue;
        for (const char* program : step.program) {
            if (program && ctx.os.fileExists(std::string(program) + ".EXE")) {
                INDEXA(ctx, program);
                break;
            }
        }
    }
}

void INDEXA(Context& ctx, const std::string& programName) {
    const std::string wayBack = "\\" + ctx.os.currentDirNoDrive();
    const Derived d = derive(programName);
    const bool hasWindows = !d.windowsProgram.empty() && ctx.os.fileExists(d.windowsProgram);
    const bool hasDos = !d.dosProgram.empty() && ctx.os.fileExists(d.dosProgram);
    if (!hasWindows && !hasDos) {
        ctx.ui.msgStop("Falta o arquivo " + d.windowsProgram + " ou " + d.dosProgram, kNotice);
        return;
    }
    if (!ctx.os.changeDir(d.dataDir)) {
        ctx.ui.msgStop("Não foi possível executar: " + d.windowsProgram, kNotice);
        return;
    }
    const std::string& program = hasWindows ? d.windowsProgram : d.dosProgram;
    const std::string folder = wayBack == "\\" ? "" : wayBack;
    // The command line is split at blanks: a launcher folder such as "\SISTEMAS VD" would
    // otherwise start "\SISTEMAS" (or nothing) in place of the module program, so a path with a
    // blank is quoted.
    std::string path = folder + "\\" + program;
    if (path.find(' ') != std::string::npos) path = "\"" + path + "\"";
    ctx.os.startProgram(path + " INDEXA");
    ctx.os.changeDir(wayBack);
}

}  // namespace maintenance

#include "executa.h"

#include <array>
#include <string_view>

#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace launcher {

namespace {

bool isOneOf(const std::string& name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        if (name == n) return true;
    }
    return false;
}

std::string lastThree(const std::string& name) {
    return name.size() <= 3 ? name : name.substr(name.size() - 3);
}

std::string dataDirFor(const std::string& name) {
    // The payroll names are recognised by containment, so "PAY" or "ROLL" go there as well.
    if (!name.empty() && std::string_view("PAYROLL,XPAY,ZPAY").find(name) != std::string_view::npos)
        return ".\\PAY";
    if (name == "FESLOVA") return ".\\ORN";
    if (name == "XPKL") return ".\\BIL";
    if (name == "XRNT") return ".\\RNT";
    if (isOneOf(name, {"XMFG", "XSTKMENU", "XSTK", "XSHP"})) return ".\\STK";
    if (name == "XCUS") return ".\\ARC";
    if (isOneOf(name, {"XWKO", "XSHOP"})) return ".\\BIL";
    if (name == "XEQP") return ".\\EQP";
    if (isOneOf(name, {"XFRB", "XSVB", "XFLT"})) return ".\\BIL";
    if (name == "XPUR") return ".\\STK";
    if (name == "XTRD") return ".\\BIL";
    return ".\\" + lastThree(name);
}

std::string windowsProgramFor(const std::string& name) {
    if (name == "PAYROLL") return "PAYROLL";
    if (name == "ZPAY") return "";
    if (name == "XPAY") return "XPAY";
    if (name == "FESLOVA") return "FESLOVA.EXE";
    return name + ".EXE";
}

std::string dosProgramFor(const std::string& name) {
    if (name == "BIL") return "BIL";
    if (isOneOf(name, {"PAYROLL", "XPAY", "XMFG", "XSHP", "XPKL", "XRNT", "XWKO", "XSHOP", "XEQP",
                       "XPUR", "XTRD"}))
        return "";
    if (name == "ZPAY") return "ZPAY.EXE";
    return lastThree(name) + ".EXE";
}

std::string complete(const std::string& program) {
    if (program.empty() || rt::upperAscii(program).find(".EXE") != std::string::npos)
        return program;
    return rt::upperAscii(rt::trim(program)) + ".EXE";
}

// A program file in the launcher's directory, written from the root of the current drive. The
// command line is the path alone; only a path with a blank is quoted, because the line is split
// at blanks and a launcher folder such as "\SISTEMAS VD" would otherwise start "\SISTEMAS"
// (or nothing) instead of the module program.
std::string pathFrom(const std::string& wayBack, const std::string& file) {
    const std::string path = wayBack == "\\" ? wayBack + file : wayBack + "\\" + file;
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace

ModulePrograms derivePrograms(const std::string& programName) {
    return {dataDirFor(programName), complete(windowsProgramFor(programName)),
            complete(dosProgramFor(programName))};
}

void EXECUTA(Context& ctx, const std::string& programName) {
    os::System& os = ctx.os;
    const std::string wayBack = "\\" + os.currentDirNoDrive();
    const ModulePrograms p = derivePrograms(programName);

    // Presence is tested before leaving the launcher's directory, where the programs live.
    const bool winPresent =
        !p.windowsProgram.empty() &&
        (os.fileExists(p.windowsProgram) || os.fileExists(".\\STK\\" + p.windowsProgram));
    const bool dosPresent = !p.dosProgram.empty() && os.fileExists(p.dosProgram);

    if (!winPresent && !dosPresent) {
        ctx.ui.msgStop("Falta o arquivo " + p.windowsProgram + " ou " + p.dosProgram, "Aviso");
        return;
    }
    if (!os.dirExists(p.dataDir)) os.makeDir(p.dataDir);
    if (!os.changeDir(p.dataDir)) {
        ctx.ui.msgStop("Não foi possível executar: " + p.windowsProgram, "Aviso");
        return;
    }

    // From here on the process stands in the data directory; whatever happens (a box, a
    // failed start, an error that unwinds) it must go back, because every other operation
    // resolves its names against the launcher's directory.
    struct GoBack {
        os::System& os;
        const std::string& wayBack;
        ~GoBack() {
            try {
                os.changeDir(wayBack);
            } catch (...) {
            }
        }
    } goBack{os, wayBack};

    if (p.windowsProgram.find("PAYROLL") != std::string::npos ||
        p.dosProgram.find("PAYROLL") != std::string::npos) {
        const int choice = ctx.ui.payWinDos();
        os.startProgram(pathFrom(wayBack, choice == 1 ? "ZPAY.EXE" : "XPAY.EXE"));
    } else if (winPresent && dosPresent) {
        const bool dos = ctx.ui.yesNo("Executar a versão DOS ?", "Confirme", false);
        os.startProgram(pathFrom(wayBack, dos ? p.dosProgram : p.windowsProgram));
    } else if (dosPresent) {
        os.startProgram(pathFrom(wayBack, p.dosProgram));
    } else if (rt::upperAscii(p.windowsProgram) == "XSTKMENU.EXE") {
        // By its bare name, so that the program search also finds it in .\STK, where we stand.
        os.startProgram(p.windowsProgram);
    } else {
        os.startProgram(pathFrom(wayBack, p.windowsProgram));
    }
}

}  // namespace launcher

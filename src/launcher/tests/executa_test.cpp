// The run-module operation: names derived from one program name, which file starts, in which
// directory and with which command line, the boxes on the way, and the launcher's directory
// after every call.
#include "launcher/executa.h"

#include <gtest/gtest.h>

#include <thread>

#include "installation_fixture.h"

namespace launcher_test {
namespace {

using launcher::derivePrograms;
using launcher::EXECUTA;
using launcher::ModulePrograms;

TEST(DerivePrograms, TablesAndCompletion) {
    struct Case {
        const char* name;
        ModulePrograms expected;
    };
    const Case cases[] = {
        {"XAPY", {".\\APY", "XAPY.EXE", "APY.EXE"}},
        {"XBIL", {".\\BIL", "XBIL.EXE", "BIL.EXE"}},
        {"BIL", {".\\BIL", "BIL.EXE", "BIL.EXE"}},
        {"XEQP", {".\\EQP", "XEQP.EXE", ""}},
        {"ZPAY", {".\\PAY", "", "ZPAY.EXE"}},
        {"XPAY", {".\\PAY", "XPAY.EXE", ""}},
        {"PAYROLL", {".\\PAY", "PAYROLL.EXE", ""}},
        {"XSTKMENU", {".\\STK", "XSTKMENU.EXE", "ENU.EXE"}},
        {"XSTK", {".\\STK", "XSTK.EXE", "STK.EXE"}},
        {"FESLOVA", {".\\ORN", "FESLOVA.EXE", "OVA.EXE"}},
        {"XPKL", {".\\BIL", "XPKL.EXE", ""}},
        {"XRNT", {".\\RNT", "XRNT.EXE", ""}},
        {"XMFG", {".\\STK", "XMFG.EXE", ""}},
        {"XSHP", {".\\STK", "XSHP.EXE", ""}},
        {"XCUS", {".\\ARC", "XCUS.EXE", "CUS.EXE"}},
        {"XWKO", {".\\BIL", "XWKO.EXE", ""}},
        {"XSHOP", {".\\BIL", "XSHOP.EXE", ""}},
        {"XFRB", {".\\BIL", "XFRB.EXE", "FRB.EXE"}},
        {"XSVB", {".\\BIL", "XSVB.EXE", "SVB.EXE"}},
        {"XFLT", {".\\BIL", "XFLT.EXE", "FLT.EXE"}},
        {"XPUR", {".\\STK", "XPUR.EXE", ""}},
        {"XTRD", {".\\BIL", "XTRD.EXE", ""}},
        {"XHRS", {".\\HRS", "XHRS.EXE", "HRS.EXE"}},
        // The payroll row matches any part of its list; shorter names keep their whole name.
        {"PAY", {".\\PAY", "PAY.EXE", "PAY.EXE"}},
        {"AB", {".\\AB", "AB.EXE", "AB.EXE"}},
        // The tables compare whole names, case-sensitively; ".EXE" added by a row is not
        // completed again, so the name keeps its small letters.
        {"xbil", {".\\bil", "xbil.EXE", "bil.EXE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModulePrograms got = derivePrograms(c.name);
        EXPECT_EQ(got.dataDir, c.expected.dataDir);
        EXPECT_EQ(got.windowsProgram, c.expected.windowsProgram);
        EXPECT_EQ(got.dosProgram, c.expected.dosProgram);
    }
}

struct RunCase {
    const char* what;
    const char* name;
    std::vector<std::string> programs;  // module programs installed (relative paths)
    std::vector<std::string> files;     // other files (a file in place of a data directory)
    std::deque<bool> yesNo;
    std::deque<int> choices;  // payroll-version dialog
    const char* started;      // relative path of the file that starts, "" for none
    const char* cwd;          // its current directory, relative to the installation
    std::vector<std::string> transcript;
};

void runCase(const RunCase& c, bool atDriveRoot) {
    SCOPED_TRACE(std::string(c.what) + (atDriveRoot ? " (at the root of its drive)" : ""));
    Installation inst(atDriveRoot);
    for (const auto& p : c.programs) inst.program(p);
    for (const auto& f : c.files) inst.touch(f);
    inst.ui.yesNoAnswers = c.yesNo;
    inst.ui.choiceAnswers = c.choices;

    EXECUTA(inst.ctx(), c.name);

    EXPECT_EQ(fs::current_path(), inst.dir());
    EXPECT_EQ(inst.ctx().os.hostCurrentDir(), inst.dir().string());
    EXPECT_EQ(inst.ui.transcript(), c.transcript);
    if (*c.started) {
        const auto lines = inst.logLines(1);
        ASSERT_EQ(lines.size(), 1u);
        const Started s = parseLogLine(lines[0]);
        EXPECT_EQ(s.program, (inst.dir() / c.started).string());
        EXPECT_EQ(s.cwd, (inst.dir() / c.cwd).string());
        EXPECT_EQ(s.argc, "0");
    } else {
        // Nothing may start: give a wrongly started program the time to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(inst.logLines(1, std::chrono::milliseconds(0)).empty());
    }
}

const std::string kAsk = "yesno|Confirme|Executar a versão DOS ?";

const RunCase kRunCases[] = {
    {"both programs, Yes starts the DOS one",
     "XAPY",
     {"XAPY.EXE", "APY.EXE"},
     {},
     {true},
     {},
     "APY.EXE",
     "APY",
     {kAsk}},
    {"both programs, No starts the Windows one",
     "XAPY",
     {"XAPY.EXE", "APY.EXE"},
     {},
     {false},
     {},
     "XAPY.EXE",
     "APY",
     {kAsk}},
    {"only the DOS program", "XAPY", {"APY.EXE"}, {}, {}, {}, "APY.EXE", "APY", {}},
    {"only the Windows program", "XAPY", {"XAPY.EXE"}, {}, {}, {}, "XAPY.EXE", "APY", {}},
    {"BIL is its own Windows and DOS program",
     "BIL",
     {"BIL.EXE"},
     {},
     {true},
     {},
     "BIL.EXE",
     "BIL",
     {kAsk}},
    {"file names are matched without regard to case",
     "XBIL",
     {"xbil.exe"},
     {},
     {},
     {},
     "xbil.exe",
     "BIL",
     {}},
    {"neither program",
     "XEQP",
     {},
     {},
     {},
     {},
     "",
     "",
     {"stop|Aviso|Falta o arquivo XEQP.EXE ou "}},
    {"neither program, both names",
     "XAPY",
     {"STK/APY.EXE"},
     {},
     {},
     {},
     "",
     "",
     {"stop|Aviso|Falta o arquivo XAPY.EXE ou APY.EXE"}},
    {"data directory cannot be entered",
     "ZPAY",
     {"ZPAY.EXE"},
     {"PAY"},
     {},
     {},
     "",
     "",
     {"stop|Aviso|Não foi possível executar: "}},
    {"data directory cannot be entered, Windows name",
     "XAPY",
     {"XAPY.EXE"},
     {"APY"},
     {},
     {},
     "",
     "",
     {"stop|Aviso|Não foi possível executar: XAPY.EXE"}},
    {"payroll dialog, DOS version",
     "PAYROLL",
     {"PAYROLL.EXE", "XPAY.EXE", "ZPAY.EXE"},
     {},
     {},
     {1},
     "ZPAY.EXE",
     "PAY",
     {"paywindos||"}},
    {"payroll dialog, Windows version",
     "PAYROLL",
     {"PAYROLL.EXE", "XPAY.EXE", "ZPAY.EXE"},
     {},
     {},
     {2},
     "XPAY.EXE",
     "PAY",
     {"paywindos||"}},
    {"payroll dialog, chosen program missing",
     "PAYROLL",
     {"PAYROLL.EXE"},
     {},
     {},
     {2},
     "",
     "",
     {"paywindos||"}},
    {"XPAY starts without a dialog",
     "XPAY",
     {"XPAY.EXE", "ZPAY.EXE"},
     {},
     {},
     {},
     "XPAY.EXE",
     "PAY",
     {}},
    {"ZPAY starts without a dialog",
     "ZPAY",
     {"XPAY.EXE", "ZPAY.EXE"},
     {},
     {},
     {},
     "ZPAY.EXE",
     "PAY",
     {}},
    {"stock menu only in STK, by bare name",
     "XSTKMENU",
     {"STK/XSTKMENU.EXE"},
     {},
     {},
     {},
     "STK/XSTKMENU.EXE",
     "STK",
     {}},
    {"another Windows program only in STK starts nothing",
     "XWKO",
     {"STK/XWKO.EXE"},
     {},
     {},
     {},
     "",
     "",
     {}},
    {"missing data directory is created", "XHRS", {"XHRS.EXE"}, {}, {}, {}, "XHRS.EXE", "HRS", {}},
    {"packing lists in BIL", "XPKL", {"XPKL.EXE"}, {}, {}, {}, "XPKL.EXE", "BIL", {}},
    {"events in ORN", "FESLOVA", {"FESLOVA.EXE"}, {}, {}, {}, "FESLOVA.EXE", "ORN", {}},
    {"clients in ARC", "XCUS", {"XCUS.EXE"}, {}, {}, {}, "XCUS.EXE", "ARC", {}},
    {"production in STK", "XMFG", {"XMFG.EXE"}, {}, {}, {}, "XMFG.EXE", "STK", {}},
};

TEST(Executa, StartsTheInstalledProgramInsideItsDataDirectory) {
    for (const RunCase& c : kRunCases) runCase(c, false);
}

TEST(Executa, LauncherAtTheRootOfItsDrive) {
    for (const RunCase& c : kRunCases) runCase(c, true);
}

TEST(Executa, LauncherFolderWithABlank) {
    Installation inst(false, "SISTEMAS VD");
    // A program named like the folder's first word must not be what starts.
    inst.program("../SISTEMAS");
    inst.program("XBIL.EXE");
    EXECUTA(inst.ctx(), "XBIL");
    const auto lines = inst.logLines(1);
    ASSERT_EQ(lines.size(), 1u);
    const Started s = parseLogLine(lines[0]);
    EXPECT_EQ(s.program, (inst.dir() / "XBIL.EXE").string());
    EXPECT_EQ(s.cwd, (inst.dir() / "BIL").string());
    EXPECT_EQ(s.argc, "0");
    EXPECT_EQ(fs::current_path(), inst.dir());
}

TEST(Executa, DefaultAnswerOfTheVersionQuestionIsNo) {
    Installation inst;
    inst.program("XAPY.EXE");
    inst.program("APY.EXE");
    inst.ui.yesNoAnswers = {false};
    EXECUTA(inst.ctx(), "XAPY");
    ASSERT_EQ(inst.ui.callsOf("yesno").size(), 1u);
    EXPECT_FALSE(inst.ui.callsOf("yesno")[0].defaultYes);
}

TEST(Executa, ComesBackWhenAnOperationEndsTheProgramInsideTheDataDirectory) {
    Installation inst;
    inst.program("PAYROLL.EXE");
    struct EndingUi : testing_support::FakeUi {
        int payWinDos() override { throw rt::ProgramExit("quit"); }
    };
    // The payroll dialog runs while the process stands in .\PAY.
    EndingUi ending;
    Context ctx{ending,        inst.ctx().errors, inst.ctx().vars,  inst.ctx().netErr,
                inst.ctx().os, inst.ctx().db,     inst.ctx().config};
    EXPECT_THROW(EXECUTA(ctx, "PAYROLL"), rt::ProgramExit);
    EXPECT_EQ(fs::current_path(), inst.dir());
}

}  // namespace
}  // namespace launcher_test

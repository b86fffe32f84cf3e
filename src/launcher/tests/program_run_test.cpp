// The process's life around MAIN: the exit-time procedure after the shut-down, also when an
// operation ends the program, and the tables closed after it.
#include "launcher/program_run.h"

#include <gtest/gtest.h>

#include "company_register_file.h"
#include "installation_fixture.h"
#include "recording_window.h"

namespace launcher_test {
namespace {

using launcher::runProgram;

struct ExitProcedure {
    int runs = 0;
    std::string lastWindowCall;
    std::vector<std::string> openTables;
    std::function<void(Context&)> hook(const RecordingWindow& window) {
        return [this, &window](Context& ctx) {
            ++runs;
            lastWindowCall = window.calls.empty() ? "" : window.calls.back();
            openTables = ctx.db.aliases();
        };
    }
};

TEST(ProgramRun, ExitProcedureAtEveryEnd) {
    struct Case {
        const char* what;
        // Prepares the installation and the window; may set the user's actions.
        std::function<void(Installation&, RecordingWindow&)> arrange;
        const char* lastWindowCall;           // the window's last call before the procedure
        std::vector<std::string> openTables;  // what the procedure finds still open
    };
    const Case cases[] = {
        {"exit button: after the whole shut-down",
         [](Installation&, RecordingWindow& w) {
             w.user = [](RecordingWindow& u) { u.press("ENCERRAR"); };
         },
         "releaseIcon",
         {}},
        {"window closed otherwise (close box, Alt+F4): the same",
         [](Installation&, RecordingWindow&) {},
         "releaseIcon",
         {}},
        {"the program ended inside a button's operation: no shut-down steps",
         [](Installation& inst, RecordingWindow& w) {
             writeCompanyRegister(inst.dir() / "ARC" / "CADEMP.DBF", {{"X"}});
             w.user = [&inst](RecordingWindow&) {
                 ASSERT_NE(inst.ctx().db.use(".\\ARC\\CADEMP.DBF", "EMPRESAS"), nullptr);
                 throw rt::ProgramExit("quit");
             };
         },
         "eventLoop",
         {"EMPRESAS"}},
        {"Quit in the error dialog during the start-up, before the window shows",
         [](Installation& inst, RecordingWindow&) {
             inst.touch("BIL/CADEMP.DBF", "damaged");
             inst.ui.errorAnswers = {rt::Ui::ErrorChoice::Quit};
         },
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        RecordingWindow window;
        c.arrange(inst, window);
        ExitProcedure exit;
        EXPECT_NO_THROW(runProgram(inst.ctx(), window, exit.hook(window)));
        EXPECT_EQ(exit.runs, 1);
        EXPECT_EQ(exit.lastWindowCall, c.lastWindowCall);
        EXPECT_EQ(exit.openTables, c.openTables);
        // Whatever the procedure left open is closed after it.
        EXPECT_TRUE(inst.ctx().db.aliases().empty());
        EXPECT_EQ(fs::current_path(), inst.dir());
    }
}

TEST(ProgramRun, StockMenuBesideTheLauncherStartsByItsBareName) {
    // The launcher's program file lies in the installation directory; the bare name started
    // from inside .\STK must find the stock menu there.
    Installation inst;
    inst.touch("MULTISTK.MEM");
    inst.program("XSTKMENU.EXE");
    RecordingWindow window;
    window.user = [](RecordingWindow& w) { w.press("ESTOQUE"); };
    runProgram(inst.ctx(), window, [](Context&) {});
    const auto lines = inst.logLines(1);
    ASSERT_EQ(lines.size(), 1u);
    const Started s = parseLogLine(lines[0]);
    EXPECT_EQ(s.program, (inst.dir() / "XSTKMENU.EXE").string());
    EXPECT_EQ(s.cwd, (inst.dir() / "STK").string());
    EXPECT_EQ(s.argc, "0");
}

TEST(ProgramRun, QuitInsideTheExitProcedure) {
    Installation inst;
    RecordingWindow window;
    int runs = 0;
    EXPECT_NO_THROW(runProgram(inst.ctx(), window, [&](Context&) {
        ++runs;
        throw rt::ProgramExit("quit");
    }));
    EXPECT_EQ(runs, 1);
}

TEST(ProgramRun, AnotherFailureAfterTheExitProcedure) {
    Installation inst;
    RecordingWindow window;
    window.user = [](RecordingWindow&) { throw std::runtime_error("fault"); };
    ExitProcedure exit;
    EXPECT_THROW(runProgram(inst.ctx(), window, exit.hook(window)), std::runtime_error);
    EXPECT_EQ(exit.runs, 1);
}

}  // namespace
}  // namespace launcher_test

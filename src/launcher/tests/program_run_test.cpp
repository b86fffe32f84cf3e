// The process's life around MAIN: the exit-time procedure after the shut-down, also when an
// operation ends the program, and the tables closed after it.
#include "launcher/program_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "company_register_file.h"
#include "installation_fixture.h"
#include "launcher/error_exit.h"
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

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// From the start of the program (and of a called operation) the error report names the tables
// in use as the program spells their files, and the error dialog opens it in the text viewer.
TEST(ProgramRun, ErrorReportListsTheTablesInUseAndOpensInTheViewer) {
    auto openTwo = [](Context& ctx) {
        fs::create_directories("BIL");
        fs::create_directories("ARC");
        ctx.db.create(".\\BIL\\CADPROD.DBF", {{"NOME", 'C', 10, 0}});
        ctx.db.create(".\\ARC\\CADEMP.DBF", {{"NOME", 'C', 10, 0}});
        ASSERT_NE(ctx.db.use(".\\BIL\\CADPROD.DBF", "PRODUTOS"), nullptr);
        ASSERT_NE(ctx.db.use(".\\ARC\\CADEMP.DBF", "", true), nullptr);
    };
    auto fail = [](Context& ctx) {
        rt::Error e;
        e.genCode = rt::gencode::kRead;
        e.subCode = 1010;
        e.description = "Read error";
        ctx.errors.raise(e);
    };
    const std::string twoTables =
        "\r\nTables in use\r\n=============\r\n"
        "   1: PRODUTOS  D:\\BIL\\CADPROD.DBF  Record 1\r\n"
        "   2: CADEMP  D:\\ARC\\CADEMP.DBF  Record 1  Exclusive  (current)\r\n";
    const std::string none = "\r\nTables in use\r\n=============\r\n   None\r\n";
    struct Case {
        const char* what;
        bool called;  // launcher --call, else the program with its window
        std::function<void(Context&)> operation;
        std::string tables;
    };
    const Case cases[] = {
        {"an error in a called operation with two tables open", true,
         [&](Context& ctx) {
             openTwo(ctx);
             fail(ctx);
         },
         twoTables},
        {"an error in a button's operation", false,
         [&](Context& ctx) {
             openTwo(ctx);
             fail(ctx);
         },
         twoTables},
        // The error exit closes every table before its error reaches the dialog.
        {"the error exit", true,
         [&](Context& ctx) {
             openTwo(ctx);
             launcher::CONTROLGPF(ctx);
         },
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst(true);  // D: is the installation directory
        // The text viewer notes the file it was given.
        const fs::path viewer = inst.dir().parent_path() / "bin" / "viewer";
        const fs::path seen = inst.dir().parent_path() / "viewed";
        std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" > '" << seen.string() << ".tmp' && mv '"
                              << seen.string() << ".tmp' '" << seen.string() << "'\n";
        fs::permissions(viewer, fs::perms::owner_all);
        inst.ctx().os.setTextViewer(viewer.string());
        inst.ui.errorAnswers = {rt::Ui::ErrorChoice::Quit};
        inst.ui.openErrorReports = true;
        if (c.called) {
            const auto called = [&](Context& ctx) {
                c.operation(ctx);
                return rt::Outcome::done();
            };
            std::ostringstream said;
            EXPECT_NO_THROW(launcher::runCalled(inst.ctx(), called, [](Context&) {}, said));
        } else {
            RecordingWindow window;
            window.user = [&](RecordingWindow&) { c.operation(inst.ctx()); };
            EXPECT_NO_THROW(runProgram(inst.ctx(), window, [](Context&) {}));
        }
        const std::string report = readFile(inst.dir() / "Error.log");
        EXPECT_NE(report.find(c.tables), std::string::npos) << report;
        ASSERT_EQ(inst.ui.callsOf("error").size(), 1u);
        EXPECT_TRUE(inst.ui.callsOf("error")[0].reportOffered);
        // Started without waiting: the viewer gets the report's host path in its own time.
        for (int i = 0; i < 500 && !fs::exists(seen); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(readFile(seen), (inst.dir() / "Error.log").string() + "\n");
    }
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

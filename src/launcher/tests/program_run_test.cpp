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

TEST(ProgramRun, ExitProcedureAfterTheShutDown) {
    Installation inst;
    RecordingWindow window;
    window.user = [](RecordingWindow& w) { w.press("ENCERRAR"); };
    ExitProcedure exit;
    runProgram(inst.ctx(), window, exit.hook(window));
    EXPECT_EQ(exit.runs, 1);
    EXPECT_EQ(exit.lastWindowCall, "releaseIcon");
    EXPECT_TRUE(exit.openTables.empty());
}

TEST(ProgramRun, ProgramEndInsideAnOperation) {
    Installation inst;
    writeCompanyRegister(inst.dir() / "ARC" / "CADEMP.DBF", {{"X"}});
    RecordingWindow window;
    window.user = [&](RecordingWindow&) {
        ASSERT_NE(inst.ctx().db.use(".\\ARC\\CADEMP.DBF", "EMPRESAS"), nullptr);
        throw rt::ProgramExit("quit");
    };
    ExitProcedure exit;
    EXPECT_NO_THROW(runProgram(inst.ctx(), window, exit.hook(window)));
    EXPECT_EQ(exit.runs, 1);
    // No shut-down steps: the table opened by the operation is still open for the exit
    // procedure, and closed after it.
    EXPECT_EQ(exit.lastWindowCall, "eventLoop");
    EXPECT_EQ(exit.openTables, std::vector<std::string>{"EMPRESAS"});
    EXPECT_TRUE(inst.ctx().db.aliases().empty());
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

// `launcher --call NAME`: the names it accepts, and the program's life around the operation.
#include "launcher/called_operations.h"

#include <gtest/gtest.h>

#include <sstream>

#include "accounting_export/export_driver.h"
#include "exports/audit_export.h"
#include "installation_fixture.h"
#include "launcher/program_run.h"
#include "maintenance/reindex.h"

namespace launcher_test {
namespace {

using launcher::findCalledOperation;

TEST(CalledOperations, NamesAreFoundWithoutRegardToCase) {
    struct Case {
        const char* name;
        launcher::CalledOperation operation;
    };
    const Case cases[] = {
        {"KORVALIS", &exports::KORVALIS},
        {"korvalis", &exports::KORVALIS},
        {"Korvalis", &exports::KORVALIS},
        {"INDEXACAO", &maintenance::INDEXACAO},
        {"indexacao", &maintenance::INDEXACAO},
        {"INDEXA", nullptr},
        {"KORVALIS ", nullptr},
        {"", nullptr},
        {"GERATXTSOLMARINO", nullptr},
        {"EXPORTAMASTERMAQ", &accounting::EXPORTAMASTERMAQ},
        {"ExportaMastermaq", &accounting::EXPORTAMASTERMAQ},
        {"EXPORTAMASTER", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(findCalledOperation(c.name), c.operation) << c.name;
    EXPECT_EQ(launcher::calledOperationNames(),
              (std::vector<std::string>{"KORVALIS", "INDEXACAO", "EXPORTAMASTERMAQ"}));
}

// The status tells a script whether the operation ran to its end; when it did not, one line on
// stderr says why.
TEST(CalledOperations, TheOperationRunsBetweenThePublicsAndTheExitProcedure) {
    std::vector<std::string> steps;
    struct Case {
        const char* what;
        std::function<rt::Outcome(Context&)> operation;
        std::vector<std::string> steps;
        int status;
        std::string err;
        std::function<void(Context&)> exitProcedureEnds = nullptr;
    };
    const Case cases[] = {
        {"returns, a table left open",
         [&](Context& ctx) {
             steps.push_back("operation: LKRIX " +
                             std::string(ctx.vars.exists("LKRIX") ? "declared" : "missing") +
                             ", CDIRBKP \"" + ctx.vars.text("CDIRBKP") + "\"");
             EXPECT_NE(ctx.db.use(".\\BIL\\CADEMP.DBF", "EMP"), nullptr);
             return rt::Outcome::done();
         },
         {"operation: LKRIX declared, CDIRBKP \"\"", "exit procedure with EMP"},
         0,
         ""},
        {"stops short after a box of two lines",
         [&](Context&) {
             steps.push_back("operation stops");
             return rt::Outcome::stopped("O arquivo X não foi enviado.\nMotivo.");
         },
         {"operation stops", "exit procedure with"},
         1,
         "launcher: operação não concluída: O arquivo X não foi enviado. Motivo.\n"},
        {"ends the program",
         [&](Context&) -> rt::Outcome {
             steps.push_back("operation ends the program");
             throw rt::ProgramExit("LAUNCHER/5 GPF occurred");
         },
         {"operation ends the program", "exit procedure with"},
         1,
         "launcher: programa encerrado: LAUNCHER/5 GPF occurred\n"},
        {"Quit in the exit procedure's error dialog",
         [&](Context&) {
             steps.push_back("operation");
             return rt::Outcome::done();
         },
         {"operation", "exit procedure with"},
         1,
         "launcher: programa encerrado: cópia de segurança ao sair: DBFCDX/1001 Open error\n",
         [](Context&) { throw rt::ProgramExit("DBFCDX/1001 Open error"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        fs::create_directories(inst.dir() / "BIL");
        inst.ctx().db.create(".\\BIL\\CADEMP.DBF", {{"NOME", 'C', 40, 0}});
        steps.clear();
        std::ostringstream err;
        int status = -1;
        EXPECT_NO_THROW(status = launcher::runCalled(
                            inst.ctx(), c.operation,
                            [&](Context& ctx) {
                                std::string open;
                                for (const std::string& alias : ctx.db.aliases())
                                    open += " " + alias;
                                steps.push_back("exit procedure with" + open);
                                if (c.exitProcedureEnds) c.exitProcedureEnds(ctx);
                            },
                            err));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err.str(), c.err);
        EXPECT_TRUE(inst.ctx().db.aliases().empty());  // closed after the exit procedure
        EXPECT_FALSE(inst.ctx().vars.logical("LKRIX"));
    }
}

TEST(CalledOperations, ReindexingAsksItsQuestionAndEndsThroughTheExitProcedure) {
    Installation inst;
    inst.ui.yesNoAnswers.push_back(false);
    int exits = 0;
    std::ostringstream err;
    EXPECT_EQ(launcher::runCalled(
                  inst.ctx(), findCalledOperation("indexacao"), [&](Context&) { ++exits; }, err),
              1);
    ASSERT_EQ(inst.ui.callsOf("yesno").size(), 1u);
    EXPECT_EQ(inst.ui.callsOf("yesno")[0].title, "Aviso Importante !!!");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(err.str(), "launcher: operação não concluída: A indexação não foi confirmada.\n");
}

}  // namespace
}  // namespace launcher_test

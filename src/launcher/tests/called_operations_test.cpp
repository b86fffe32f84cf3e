// `launcher --call NAME`: the names it accepts, and the program's life around the operation.
#include "launcher/called_operations.h"

#include <gtest/gtest.h>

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

TEST(CalledOperations, TheOperationRunsBetweenThePublicsAndTheExitProcedure) {
    std::vector<std::string> steps;
    struct Case {
        const char* what;
        std::function<void(Context&)> operation;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"returns, a table left open",
         [&](Context& ctx) {
             steps.push_back("operation: LKRIX " +
                             std::string(ctx.vars.exists("LKRIX") ? "declared" : "missing") +
                             ", CDIRBKP \"" + ctx.vars.text("CDIRBKP") + "\"");
             ASSERT_NE(ctx.db.use(".\\BIL\\CADEMP.DBF", "EMP"), nullptr);
         },
         {"operation: LKRIX declared, CDIRBKP \"\"", "exit procedure with EMP"}},
        {"ends the program",
         [&](Context&) {
             steps.push_back("operation ends the program");
             throw rt::ProgramExit("quit");
         },
         {"operation ends the program", "exit procedure with"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        fs::create_directories(inst.dir() / "BIL");
        inst.ctx().db.create(".\\BIL\\CADEMP.DBF", {{"NOME", 'C', 40, 0}});
        steps.clear();
        EXPECT_NO_THROW(launcher::runCalled(inst.ctx(), c.operation, [&](Context& ctx) {
            std::string open;
            for (const std::string& alias : ctx.db.aliases()) open += " " + alias;
            steps.push_back("exit procedure with" + open);
        }));
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(inst.ctx().db.aliases().empty());  // closed after the exit procedure
        EXPECT_FALSE(inst.ctx().vars.logical("LKRIX"));
    }
}

TEST(CalledOperations, ReindexingAsksItsQuestionAndEndsThroughTheExitProcedure) {
    Installation inst;
    inst.ui.yesNoAnswers.push_back(false);
    int exits = 0;
    launcher::runCalled(inst.ctx(), findCalledOperation("indexacao"), [&](Context&) { ++exits; });
    ASSERT_EQ(inst.ui.callsOf("yesno").size(), 1u);
    EXPECT_EQ(inst.ui.callsOf("yesno")[0].title, "Aviso Importante !!!");
    EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace launcher_test

#include "launcher/error_exit.h"

#include <fstream>
#include <sstream>

#include "installation_fixture.h"

namespace launcher_test {
namespace {
using launcher::CONTROLGPF;

// Notes which tables were still open when the error dialog came up.
class WatchingUi : public testing_support::FakeUi {
  public:
    dbf::WorkAreas* db = nullptr;
    std::vector<std::string> openAtDialog;
    ErrorChoice errorDialog(const rt::Error& error) override {
        if (db) openAtDialog = db->aliases();
        return FakeUi::errorDialog(error);
    }
};

TEST(ControlGpf, TellsClosesTablesAndEndsWhateverTheDialogAnswers) {
    for (auto answer :
         {rt::Ui::ErrorChoice::Quit, rt::Ui::ErrorChoice::Retry, rt::Ui::ErrorChoice::Default}) {
        Installation inst;
        inst.ui.errorAnswers = {answer};
        EXPECT_THROW(CONTROLGPF(inst.ctx()), rt::ProgramExit);
        ASSERT_EQ(inst.ui.calls.size(), 2u);
        EXPECT_EQ(inst.ui.calls[0].kind, "exclamation");
        EXPECT_EQ(inst.ui.calls[0].title, "Alert");
        EXPECT_EQ(inst.ui.calls[0].text, "Ocorreu um erro do Windows, o aplicativo será fechado.");
        const rt::Error& e = inst.ui.calls[1].error;
        EXPECT_EQ(inst.ui.calls[1].kind, "error");
        EXPECT_EQ(e.severity, rt::Severity::Catastrophic);
        EXPECT_EQ(e.subsystem, "FiveWin");
        EXPECT_EQ(e.subCode, 5);
        EXPECT_EQ(e.description, "GPF occurred");
        EXPECT_EQ(e.operation, "Erro indeterminado.");
        EXPECT_FALSE(e.canRetry);
        EXPECT_FALSE(e.canDefault);
        // The report lies in the current directory, the installation's.
        std::ifstream log(inst.dir() / "Error.log", std::ios::binary);
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_NE(text.str().find("FiveWin/5  GPF occurred: Erro indeterminado."),
                  std::string::npos);
    }
}

TEST(ControlGpf, EveryTableIsClosedBeforeTheErrorDialog) {
    Installation inst;
    inst.ctx().db.create(".\\A.DBF", {{"NOME", 'C', 10, 0}});
    inst.ctx().db.create(".\\B.DBF", {{"NOME", 'C', 10, 0}});
    ASSERT_NE(inst.ctx().db.use(".\\A.DBF"), nullptr);
    ASSERT_NE(inst.ctx().db.use(".\\B.DBF"), nullptr);
    ASSERT_EQ(inst.ctx().db.aliases().size(), 2u);

    WatchingUi ui;
    ui.db = &inst.ctx().db;
    ui.errorAnswers = {rt::Ui::ErrorChoice::Quit};
    rt::ErrorHandler errors(ui);
    Context ctx{ui,
                errors,
                inst.ctx().vars,
                inst.ctx().netErr,
                inst.ctx().os,
                inst.ctx().db,
                inst.ctx().config};
    EXPECT_THROW(CONTROLGPF(ctx), rt::ProgramExit);
    EXPECT_EQ(ui.callsOf("error").size(), 1u);
    EXPECT_TRUE(ui.openAtDialog.empty());
}

}  // namespace
}  // namespace launcher_test

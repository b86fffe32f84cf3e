#include "platform/runtime/error_handler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_ui.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in its own current directory, where Error.log is to appear.
class ErrorHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("error_handler_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    std::string log() const {
        std::ifstream in(dir_ / "Error.log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static rt::Error createError(bool retry, bool deflt) {
        rt::Error e;
        e.genCode = rt::gencode::kCreate;
        e.subCode = 2006;
        e.description = "Create error";
        e.operation = "MEMSAVE";
        e.fileName = "DIRBKP.mem";
        e.canRetry = retry;
        e.canDefault = deflt;
        return e;
    }
    fs::path old_, dir_;
    testing_support::FakeUi ui;
};

TEST_F(ErrorHandlerTest, WritesReportAndAnswersAllowedChoices) {
    rt::ErrorHandler handler(ui);
    handler.setStateReporter([] { return std::string("   Open tables: none\r\n"); });
    ui.errorAnswers = {rt::Ui::ErrorChoice::Retry, rt::Ui::ErrorChoice::Default};
    EXPECT_EQ(handler.raise(createError(true, true)), rt::ErrorAction::Retry);
    EXPECT_EQ(handler.raise(createError(true, true)), rt::ErrorAction::Default);
    const std::string report = log();
    EXPECT_NE(report.find("Create error"), std::string::npos);
    EXPECT_NE(report.find("DIRBKP.mem"), std::string::npos);
    EXPECT_NE(report.find("2006"), std::string::npos);
    EXPECT_NE(report.find("Open tables: none"), std::string::npos);
    // Appended, one report per error.
    EXPECT_NE(report.find("Create error"), report.rfind("Create error"));
    ASSERT_EQ(ui.callsOf("error").size(), 2u);
    EXPECT_EQ(ui.callsOf("error")[0].error.description, "Create error");
}

TEST_F(ErrorHandlerTest, QuitAndUnallowedChoicesEndTheProgram) {
    rt::ErrorHandler handler(ui);
    struct Case {
        rt::Ui::ErrorChoice answer;
        bool retry, deflt;
    };
    const Case cases[] = {{rt::Ui::ErrorChoice::Quit, true, true},
                          {rt::Ui::ErrorChoice::Retry, false, true},
                          {rt::Ui::ErrorChoice::Default, true, false},
                          {rt::Ui::ErrorChoice::Default, false, false}};
    for (const auto& c : cases) {
        ui.errorAnswers = {c.answer};
        EXPECT_THROW(handler.raise(createError(c.retry, c.deflt)), rt::ProgramExit);
    }
}

TEST_F(ErrorHandlerTest, RetryLoopTriesAgainUntilSuccessOrDefault) {
    rt::ErrorHandler handler(ui);
    int attempts = 0;
    ui.errorAnswers = {rt::Ui::ErrorChoice::Retry};
    EXPECT_TRUE(
        handler.retryLoop([&] { return ++attempts == 2; }, [] { return createError(true, true); }));
    EXPECT_EQ(attempts, 2);

    attempts = 0;
    ui.errorAnswers = {rt::Ui::ErrorChoice::Retry, rt::Ui::ErrorChoice::Default};
    EXPECT_FALSE(handler.retryLoop([&] { return ++attempts, false; },
                                   [] { return createError(true, true); }));
    EXPECT_EQ(attempts, 2);
}

TEST_F(ErrorHandlerTest, ReportFailureDoesNotStopTheDialog) {
    fs::create_directory(dir_ / "Error.log");  // the report cannot be written
    rt::ErrorHandler handler(ui);
    ui.errorAnswers = {rt::Ui::ErrorChoice::Default};
    EXPECT_EQ(handler.raise(createError(false, true)), rt::ErrorAction::Default);
}

}  // namespace

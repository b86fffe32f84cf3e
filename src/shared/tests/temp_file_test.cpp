#include "shared/temp_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <vector>

#include "platform/os/system.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/network_error.h"
#include "support/fake_ui.h"

namespace {

namespace fs = std::filesystem;

// Counts the waits instead of waiting; gives up a run that would never end.
class CountingSleeper : public rt::Sleeper {
  public:
    void sleep(std::chrono::milliseconds ms) override {
        ++count;
        if (ms != std::chrono::milliseconds(500)) ++otherWaits;
        if (count > 400'000) throw std::runtime_error("drawing for ever");
    }
    long count = 0;
    long otherWaits = 0;
};

class TempFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tempfile_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = fs::canonical(tmpl);
        fs::create_directories(root_ / "inst" / "SUB");
        table_.add(os::Drive{'C', root_.string(), false});
        os_ = std::make_unique<os::System>(table_, netErr_);
        saved_ = fs::current_path();
        fs::current_path(root_ / "inst");
        rt::setSleeper(&sleeper_);
    }
    void TearDown() override {
        rt::setSleeper(nullptr);
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    // Every TEMPnnnn name with `ext` in `dir`, but those listed; a few in lower case, since
    // names are found without regard to case (few: each such test reads the whole folder).
    void takeAllBut(const fs::path& dir, const std::string& ext, std::vector<int> freeOnes) {
        for (int n = 0; n < 10000; ++n) {
            if (std::find(freeOnes.begin(), freeOnes.end(), n) != freeOnes.end()) continue;
            char name[32];
            std::snprintf(name, sizeof name, n % 1000 == 7 ? "temp%04d%s" : "TEMP%04d%s", n,
                          ext.c_str());
            std::ofstream(dir / name).put('x');
        }
    }

    fs::path root_, saved_;
    os::DriveTable table_;
    rt::NetworkError netErr_;
    std::unique_ptr<os::System> os_;
    CountingSleeper sleeper_;
    testing_support::FakeUi ui_;
    rt::ErrorHandler errors_{ui_};
};

TEST_F(TempFileTest, NameFormAndOneHalfSecondWaitBeforeTheDraw) {
    struct Case {
        const char* extension;
        const char* directory;
        const char* pattern;
    };
    const Case cases[] = {
        {"DBF", "", R"(TEMP\d{4}\.DBF)"},
        {"IDX", "", R"(TEMP\d{4}\.IDX)"},
        {".IDX", "", R"(TEMP\d{4}\.IDX)"},
        {".TMP", "", R"(TEMP\d{4}\.TMP)"},
        {"A.B", "", R"(TEMP\d{4}A\.B)"},  // an extension that holds a point gets none
        {"DBF", "  .\\SUB  ", R"(\.\\SUB\\TEMP\d{4}\.DBF)"},  // trimmed, "\" appended
        {"DBF", "C:\\inst\\", R"(C:\\inst\\TEMP\d{4}\.DBF)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension + std::string(" ") + c.directory);
        sleeper_.count = 0;
        std::string name = shared::TEMPFILE(*os_, errors_, c.extension, c.directory);
        EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;
        EXPECT_EQ(sleeper_.count, 1);
        EXPECT_FALSE(os_->fileExists(name));
    }
    EXPECT_TRUE(std::regex_match(shared::TEMPFILE(*os_, errors_), std::regex(R"(TEMP\d{4}\.TMP)")));
    EXPECT_EQ(sleeper_.otherWaits, 0);
}

// Five names free of ten thousand: a draw meets one once in two thousand draws, about a quarter
// of an hour of waiting. After twenty misses the scan finds them, and one of them is taken at
// once, with no wait after the scan.
TEST_F(TempFileTest, FiveFreeNamesAreTakenRightAfterTheScanWithoutFurtherWaits) {
    const std::vector<int> freeOnes = {12, 815, 4000, 7777, 9998};
    takeAllBut(root_ / "inst", ".DBF", freeOnes);
    std::ofstream(root_ / "inst" / "TEMP0815").put('x');  // only the full name counts
    for (int call = 0; call < 3; ++call) {
        sleeper_.count = 0;
        const std::string name = shared::TEMPFILE(*os_, errors_, "DBF");
        EXPECT_TRUE(name == "TEMP0012.DBF" || name == "TEMP0815.DBF" || name == "TEMP4000.DBF" ||
                    name == "TEMP7777.DBF" || name == "TEMP9998.DBF")
            << name;
        EXPECT_GE(sleeper_.count, 1);
        EXPECT_LE(sleeper_.count, 20);  // one wait per draw before the scan, none after it
    }
    EXPECT_EQ(sleeper_.otherWaits, 0);
    EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(TempFileTest, BothEndsOfTheRangeCanBeDrawn) {
    for (int only : {0, 9999}) {
        SCOPED_TRACE(only);
        fs::remove_all(root_ / "inst" / "SUB");
        fs::create_directories(root_ / "inst" / "SUB");
        takeAllBut(root_ / "inst" / "SUB", ".TMP", {only});
        char expected[32];
        std::snprintf(expected, sizeof expected, ".\\SUB\\TEMP%04d.TMP", only);
        EXPECT_EQ(shared::TEMPFILE(*os_, errors_, ".TMP", ".\\SUB"), expected);
    }
}

// Answers the error dialog by freeing a name and asking for Retry.
class FreeingHandler : public rt::ErrorHandler {
  public:
    FreeingHandler(rt::Ui& ui, fs::path toFree)
        : rt::ErrorHandler(ui), toFree_(std::move(toFree)) {}
    rt::ErrorAction raise(const rt::Error& error) override {
        raised.push_back(error);
        fs::remove(toFree_);
        return rt::ErrorAction::Retry;
    }
    std::vector<rt::Error> raised;

  private:
    fs::path toFree_;
};

TEST_F(TempFileTest, AllNamesTakenIsTheCreateErrorWithRetryRightAfterTheScan) {
    takeAllBut(root_ / "inst" / "SUB", ".DBF", {});
    FreeingHandler freeing(ui_, root_ / "inst" / "SUB" / "TEMP4321.DBF");
    EXPECT_EQ(shared::TEMPFILE(*os_, freeing, "DBF", "SUB"), "SUB\\TEMP4321.DBF");
    ASSERT_EQ(freeing.raised.size(), 1u);
    const rt::Error& e = freeing.raised[0];
    EXPECT_EQ(e.genCode, rt::gencode::kCreate);
    EXPECT_TRUE(e.canRetry);
    EXPECT_FALSE(e.canDefault);
    EXPECT_NE(e.description.find("TEMP0000.DBF to TEMP9999.DBF"), std::string::npos);
    EXPECT_EQ(e.fileName, "SUB\\");
    EXPECT_EQ(e.operation, "TEMPFILE");
    EXPECT_EQ(sleeper_.count, 20);  // the draws before the scan; none after it, none on Retry

    // Quit in the error dialog ends the program; another extension in the folder is free.
    fs::remove(root_ / "inst" / "SUB" / "TEMP4321.DBF");
    std::ofstream(root_ / "inst" / "SUB" / "TEMP4321.DBF").put('x');
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Quit);
    EXPECT_THROW(shared::TEMPFILE(*os_, errors_, "DBF", "SUB"), rt::ProgramExit);
    ASSERT_EQ(ui_.callsOf("error").size(), 1u);
    EXPECT_NO_THROW(shared::TEMPFILE(*os_, errors_, "IDX", "SUB"));
}

}  // namespace

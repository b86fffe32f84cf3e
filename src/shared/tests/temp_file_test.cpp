#include "shared/temp_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "platform/os/system.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/network_error.h"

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
        std::string name = shared::TEMPFILE(*os_, c.extension, c.directory);
        EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;
        EXPECT_EQ(sleeper_.count, 1);
        EXPECT_FALSE(os_->fileExists(name));
    }
    EXPECT_TRUE(std::regex_match(shared::TEMPFILE(*os_), std::regex(R"(TEMP\d{4}\.TMP)")));
    EXPECT_EQ(sleeper_.otherWaits, 0);
}

TEST_F(TempFileTest, DrawsAgainWhileTheNameIsTakenWaitingBeforeEachDraw) {
    // TEMP0815 without extension exists too: only the full name counts.
    takeAllBut(root_ / "inst", ".DBF", {815});
    std::ofstream(root_ / "inst" / "TEMP0815").put('x');
    std::string name = shared::TEMPFILE(*os_, "DBF");
    EXPECT_EQ(name, "TEMP0815.DBF");
    EXPECT_GT(sleeper_.count, 1);  // one wait per draw, the misses included
    EXPECT_EQ(sleeper_.otherWaits, 0);
}

TEST_F(TempFileTest, BothEndsOfTheRangeCanBeDrawn) {
    for (int only : {0, 9999}) {
        SCOPED_TRACE(only);
        fs::remove_all(root_ / "inst" / "SUB");
        fs::create_directories(root_ / "inst" / "SUB");
        takeAllBut(root_ / "inst" / "SUB", ".TMP", {only});
        char expected[32];
        std::snprintf(expected, sizeof expected, ".\\SUB\\TEMP%04d.TMP", only);
        EXPECT_EQ(shared::TEMPFILE(*os_, ".TMP", ".\\SUB"), expected);
    }
}

TEST_F(TempFileTest, AllNamesTakenGivesAClearErrorInsteadOfWaitingForEver) {
    takeAllBut(root_ / "inst" / "SUB", ".DBF", {});
    try {
        shared::TEMPFILE(*os_, "DBF", "SUB");
        FAIL() << "a name was returned";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("TEMP0000-TEMP9999.DBF"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("SUB\\"), std::string::npos);
    }
    EXPECT_LE(sleeper_.count, 20);  // ten seconds of waiting at most
    // Another extension in the same folder is free.
    EXPECT_NO_THROW(shared::TEMPFILE(*os_, "IDX", "SUB"));
}

}  // namespace

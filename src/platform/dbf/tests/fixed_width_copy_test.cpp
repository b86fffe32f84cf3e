// The fixed-width text copy of a table: line layout of each field type, CRLF after each line,
// one 0x1A after the last, zero bytes without lines, current order, condition and filter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"
#include "platform/os/share_lock.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;

class FixedWidthCopy : public DbfTest {
  protected:
    dbf::Table* worked() {
        db_->create("C:\\WORK.DBF",
                    {{"CODIGO", 'C', 5, 0}, {"VALOR", 'N', 8, 2}, {"EMISSAO", 'D', 8, 0}});
        return db_->use("C:\\WORK.DBF", "TMP", true);
    }
};

TEST_F(FixedWidthCopy, WorkedLineAndTheSameRecordBlank) {
    dbf::Table* t = worked();
    ASSERT_TRUE(t->appendBlank());
    t->replace("CODIGO", "A12");
    t->replace("VALOR", 1234.5);
    t->replace("EMISSAO", rt::Date::fromYmd(2014, 9, 19));
    ASSERT_TRUE(t->appendBlank());
    t->replace("CODIGO", "A12");
    t->copyToText("OUT.TXT");
    EXPECT_EQ(readFile(root_ / "OUT.TXT"),
              "A12   1234.5020140919\r\n"
              "A12" +
                  std::string(18, ' ') + "\r\n\x1A");
    EXPECT_TRUE(t->eof());
}

TEST_F(FixedWidthCopy, EmptyResultsGiveAFileOfZeroBytes) {
    dbf::Table* t = worked();
    dbf_test::writeFile(root_ / "OUT.TXT", "old contents that must go");
    t->copyToText("OUT.TXT");  // no records
    EXPECT_EQ(readFile(root_ / "OUT.TXT"), "");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("VALOR", double(i));
    }
    t->copyToText("OUT.TXT", [](const dbf::Table&) { return false; });  // all fail the condition
    EXPECT_EQ(readFile(root_ / "OUT.TXT"), "");
    t->setFilter([](const dbf::Table&) { return false; });
    t->copyToText("OUT.TXT");
    EXPECT_EQ(readFile(root_ / "OUT.TXT"), "");
    t->clearFilter();
    for (t->goTop(); !t->eof(); t->skip()) t->deleteRecord();
    t->copyToText("OUT.TXT");
    EXPECT_EQ(readFile(root_ / "OUT.TXT"), "");
}

TEST_F(FixedWidthCopy, DeletedRecordsLeftOutOthersKeepRecordOrder) {
    dbf::Table* t = worked();
    for (const char* c : {"A", "B", "C", "D"}) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("CODIGO", c);
        t->replace("VALOR", 0.0);
    }
    t->goTo(2);
    t->deleteRecord();
    t->copyToText("C:\\OUT.TXT", [](const dbf::Table& r) { return r.str("CODIGO")[0] != 'D'; });
    std::string blanks8(8, ' ');
    EXPECT_EQ(readFile(root_ / "OUT.TXT"),
              "A        0.00" + blanks8 + "\r\nC        0.00" + blanks8 + "\r\n\x1A");
}

TEST_F(FixedWidthCopy, EveryTypeAndBytesKeptAsTheyAre) {
    db_->create("C:\\T.DBF",
                {{"TXT", 'C', 4, 0}, {"SIM", 'L', 1, 0}, {"N", 'N', 17, 2}, {"Z", 'N', 3, 0}});
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_TRUE(t->appendBlank());
    t->replace("TXT", std::string("a\r\n\x1A", 4));
    t->replace("SIM", false);
    t->replace("N", -0.001);
    ASSERT_TRUE(t->appendBlank());
    t->replace("TXT", "longer than four");
    t->replace("SIM", true);
    t->replace("N", -1234.5);
    t->replace("Z", 7);
    t->copyToText("T.TXT");
    EXPECT_EQ(readFile(root_ / "T.TXT"), std::string("a\r\n\x1A", 4) + "F             0.00   \r\n" +
                                             "longT         -1234.50  7\r\n\x1A");
}

TEST_F(FixedWidthCopy, OneRecordIsLineWidthPlusThreeBytes) {
    dbf::Table* t = worked();
    ASSERT_TRUE(t->appendBlank());
    t->copyToText("ONE.TXT");
    EXPECT_EQ(readFile(root_ / "ONE.TXT").size(), 21u + 3u);
}

TEST_F(FixedWidthCopy, AFileHeldByAnotherProgramIsLeftIntactAndReported) {
    dbf::Table* t = worked();
    ASSERT_TRUE(t->appendBlank());
    dbf_test::writeFile(root_ / "HELD.TXT", "kept");
    int fd = ::open((root_ / "HELD.TXT").c_str(), O_RDONLY);
    ASSERT_EQ(os::acquireShareMode(fd, false), os::ShareResult::Ok);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    t->copyToText("HELD.TXT");
    ::close(fd);
    EXPECT_EQ(readFile(root_ / "HELD.TXT"), "kept");
    auto errs = ui_.callsOf("error");
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].error.genCode, rt::gencode::kCreate);
    EXPECT_NE(errs[0].error.fileName.find("HELD.TXT"), std::string::npos);
}

TEST_F(FixedWidthCopy, AFolderThatDoesNotExistIsACreateErrorWithRetryAndDefault) {
    dbf::Table* t = worked();
    ASSERT_TRUE(t->appendBlank());
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Retry);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    t->copyToText("C:\\NOFOLDER\\OUT.TXT");
    auto errs = ui_.callsOf("error");
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].error.genCode, rt::gencode::kCreate);
    EXPECT_TRUE(errs[0].error.canRetry);
    EXPECT_NE(errs[0].error.fileName.find("OUT.TXT"), std::string::npos);
}

}  // namespace

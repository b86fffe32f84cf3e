// Copies of a table to a new table: all fields, the visible records in the current order, the
// memo file re-packed, no index, ".dbf" added to a bare name.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;

class TableCopy : public DbfTest {};

TEST_F(TableCopy, VisibleRecordsWithTheirMemosAndNothingElse) {
    db_->create("C:\\SRC.DBF", {{"NOME", 'C', 8, 0}, {"OBS", 'M', 10, 0}, {"V", 'N', 6, 2}});
    dbf::Table* t = db_->use("C:\\SRC.DBF", "", true);
    ASSERT_NE(t, nullptr);
    std::string big(5000, 'x');
    big[10] = '\0';
    big[20] = '\x1A';
    const std::vector<std::string> memos = {"primeiro", "", big, "quarto", "quinto"};
    for (size_t i = 0; i < memos.size(); ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("NOME", "N" + std::to_string(i + 1));
        t->replace("V", double(i) + 0.25);
        if (!memos[i].empty()) t->replaceMemo("OBS", memos[i]);
    }
    // A memo replaced by a longer one, and records deleted, leave unused blocks behind.
    t->goTo(1);
    t->replaceMemo("OBS", std::string(300, 'y'));
    t->goTo(4);
    t->deleteRecord();
    t->copyTo("C:\\DEST");
    EXPECT_TRUE(t->eof());
    db_->closeAll();

    ASSERT_TRUE(std::filesystem::exists(root_ / "DEST.dbf"));
    dbf::Table* d = db_->use("C:\\DEST.DBF");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->recCount(), 4u);
    std::vector<std::string> names, obs;
    for (d->goTop(); !d->eof(); d->skip()) {
        names.push_back(d->str("NOME"));
        obs.push_back(d->memo("OBS"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"N1      ", "N2      ", "N3      ", "N5      "}));
    EXPECT_EQ(obs, (std::vector<std::string>{std::string(300, 'y'), "", big, "quinto"}));
    d->goTo(2);
    EXPECT_TRUE(d->isBlank("OBS"));
    // Re-packed: the copy's memo file holds only the live memos.
    EXPECT_LT(std::filesystem::file_size(root_ / "DEST.fpt"),
              std::filesystem::file_size(root_ / "SRC.FPT"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "DEST.CDX"));
}

TEST_F(TableCopy, FilterAndHeaderOfTheCopy) {
    db_->create("C:\\SRC.DBF", {{"N", 'N', 3, 0}});
    dbf::Table* t = db_->use("C:\\SRC.DBF");
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("N", i);
    }
    t->setFilter([](const dbf::Table& r) { return r.num("N") > 7; });
    t->copyTo("C:\\OUT.DBF");
    std::string bytes = readFile(root_ / "OUT.DBF");
    EXPECT_EQ(uint8_t(bytes[0]), 0x03);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes.size(), 32u + 32 + 1 + 3 * 4 + 1);
    EXPECT_EQ(bytes.substr(65, 12), "   8   9  10");
    EXPECT_EQ(uint8_t(bytes.back()), 0x1A);
}

TEST_F(TableCopy, OntoItselfIsRefused) {
    db_->create("C:\\SRC.DBF", {{"N", 'N', 3, 0}});
    dbf::Table* t = db_->use("C:\\SRC.DBF");
    ASSERT_TRUE(t->appendBlank());
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    t->copyTo("C:\\src.dbf");
    EXPECT_EQ(ui_.callsOf("error").size(), 1u);
    t->goTop();
    EXPECT_EQ(t->recCount(), 1u);
}

}  // namespace

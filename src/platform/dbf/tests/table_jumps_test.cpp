// Records read out of sequence (goTo, index order, seeks) come through a mapping of the file
// or small blocks, walks through a window: whichever way a record is reached, it shows the
// latest assignment, also one still waiting in the window and one another open appended.
#include <gtest/gtest.h>

#include <random>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;

class TableJumps : public DbfTest {};

TEST_F(TableJumps, EveryWayToARecordShowsItsLatestValue) {
    // Records of 201 bytes: a window holds about 2600, so 9000 records span several windows.
    db_->create("C:\\BIG.DBF", {{"N", 'N', 8, 0}, {"PAD", 'C', 192, 0}});
    dbf::Table* t = db_->use("C:\\BIG.DBF", "", true);
    const uint32_t count = 9000;
    std::vector<int> expected(count + 1);
    for (uint32_t i = 1; i <= count; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("N", int(i));
        expected[i] = int(i);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> pick(1, count);
    for (int round = 0; round < 3000; ++round) {
        uint32_t r = pick(rng);
        t->goTo(r);
        ASSERT_EQ(int(t->num("N")), expected[r]) << "record " << r << " round " << round;
        if (round % 3 == 0) {
            t->replace("N", expected[r] = -int(r) - round);  // written on leaving the record
        }
        if (round % 500 == 0) {  // a walk in between moves the window
            int seen = 0;
            for (t->goTop(); !t->eof(); t->skip()) ++seen;
            ASSERT_EQ(seen, int(count));
        }
    }
    // A walk backwards agrees with the jumps.
    uint32_t r = count;
    for (t->goBottom(); !t->bof(); t->skip(-1), --r) ASSERT_EQ(int(t->num("N")), expected[r]) << r;
    db_->closeAll();
    // So does the file as read again.
    t = db_->use("C:\\BIG.DBF");
    for (uint32_t i = 1; i <= count; i += 97) {
        t->goTo(i);
        ASSERT_EQ(int(t->num("N")), expected[i]) << i;
    }
}

TEST_F(TableJumps, RecordsAppendedByAnotherOpenAreReachedByJumps) {
    db_->create("C:\\T.DBF", {{"N", 'N', 8, 0}});
    dbf::Table* a = db_->use("C:\\T.DBF");
    for (int i = 1; i <= 50; ++i) {
        ASSERT_TRUE(a->appendBlank());
        a->replace("N", i);
    }
    a->unlock();
    rt::NetworkError otherFlag;
    dbf::WorkAreas other(*sys_, *errors_, otherFlag);
    dbf::Table* b = other.use("C:\\T.DBF");
    b->goTo(10);
    b->goTo(40);  // a jump: the file is mapped as it is now
    EXPECT_EQ(int(b->num("N")), 40);
    for (int i = 51; i <= 60; ++i) {
        ASSERT_TRUE(a->appendBlank());
        a->replace("N", i);
    }
    a->unlock();
    b->goTo(58);
    EXPECT_EQ(b->recNo(), 58u);
    EXPECT_EQ(int(b->num("N")), 58);
    b->goTo(3);
    EXPECT_EQ(int(b->num("N")), 3);
    EXPECT_EQ(b->recCount(), 60u);
}

}  // namespace

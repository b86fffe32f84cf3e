// Shared use: what another station writes (records, the record count, index entries) is seen by
// a table that was open all along and had read and cached the same records and index pages:
// at the start of a walk or a seek, at a jump, after a lock. The other station is a second open
// in this process (locks are per open) or a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "dbf_fixture.h"
#include "platform/dbf/index_file.h"
#include "platform/dbf/table.h"
#include "platform/runtime/code_page.h"

namespace {

using dbf_test::DbfTest;

constexpr int kRecords = 3000;  // enough for an index of many pages

std::string code(int i) {
    return "C" + std::to_string(10000 + i);  // C10001 ... : six bytes, the key length
}

class SharedUseFreshness : public DbfTest {
  protected:
    void SetUp() override {
        DbfTest::SetUp();
        db_->create("C:\\T.DBF", {{"CODIGO", 'C', 6, 0}, {"NOME", 'C', 10, 0}});
        dbf::Table* t = db_->use("C:\\T.DBF", "", true);
        for (int i = 1; i <= kRecords; ++i) {
            ASSERT_TRUE(t->appendBlank());
            t->replace("CODIGO", code(i));
            t->replace("NOME", "N" + std::to_string(i));
        }
        dbf::IndexSpec spec;
        spec.keyExpression = "CODIGO";
        spec.keyLength = 6;
        spec.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("CODIGO")); };
        t->createIndex("C:\\T", spec);
        db_->closeAll();
    }

    // What a module program does on another station, in the table's own lock scheme: appends a
    // record and changes the code of another one, keeping the tag current, and gives the locks
    // back.
    static void otherStationWrites(dbf::WorkAreas& station, rt::ErrorHandler& errors,
                                   const std::string& cdx, const std::string& added,
                                   int changedRecno, const std::string& changedTo) {
        dbf::Table* w = station.use("C:\\T.DBF", "W");
        ASSERT_NE(w, nullptr);
        w->clearIndexes();  // its key is kept current by hand below
        auto index = dbf::openCdx(cdx, true, errors);
        ASSERT_TRUE(index);
        dbf::IndexOrder& tag = index->order(0);

        ASSERT_TRUE(w->appendBlank());
        w->replace("CODIGO", added);
        w->replace("NOME", "novo");
        tag.insert(added, w->recNo());

        w->goTo(uint32_t(changedRecno));
        ASSERT_TRUE(w->lockRecord());
        tag.remove(w->str("CODIGO"), uint32_t(changedRecno));
        w->replace("CODIGO", changedTo);
        w->replace("NOME", "mudou");
        tag.insert(changedTo, uint32_t(changedRecno));
        w->flush();
        index->flush();
        w->unlock();
        station.close("W");
    }

    // Reads everything once, so that the records and the index pages are cached.
    static void readAll(dbf::Table& t) {
        t.setOrder(1);
        int n = 0;
        for (t.goTop(); !t.eof(); t.skip()) ++n;
        EXPECT_EQ(n, kRecords);
        t.setOrder(0);
        for (t.goTop(); !t.eof(); t.skip()) {
        }
    }

    // What the station that held the table open sees afterwards.
    void expectSeesTheChanges(dbf::Table& t, const std::string& added, int changedRecno,
                              const std::string& changedTo) {
        t.setOrder(1);
        ASSERT_TRUE(t.seek(added));
        EXPECT_EQ(t.recNo(), uint32_t(kRecords + 1));
        EXPECT_EQ(rt::trim(t.str("NOME")), "novo");
        EXPECT_FALSE(t.seek(code(changedRecno)));
        ASSERT_TRUE(t.seek(changedTo));
        EXPECT_EQ(t.recNo(), uint32_t(changedRecno));
        EXPECT_EQ(rt::trim(t.str("NOME")), "mudou");
        // A jump to the record reads it as it is now, not from the records read before.
        t.setOrder(0);
        t.goTo(uint32_t(changedRecno));
        EXPECT_EQ(rt::trim(t.str("CODIGO")), changedTo);
        t.goBottom();
        EXPECT_EQ(t.recNo(), uint32_t(kRecords + 1));
        EXPECT_EQ(t.recCount(), uint32_t(kRecords + 1));
        // A whole walk in key order: every code once, in order.
        t.setOrder(1);
        std::vector<std::string> codes;
        for (t.goTop(); !t.eof(); t.skip()) codes.push_back(rt::trim(t.str("CODIGO")));
        EXPECT_EQ(codes.size(), size_t(kRecords + 1));
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
        EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), added));
        EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), changedTo));
        EXPECT_EQ(errorLines(), std::vector<std::string>{});
    }

    std::string cdxPath() const { return (root_ / "T.cdx").string(); }
};

TEST_F(SharedUseFreshness, ASecondOpenInThisProcessWritesWhileTheFirstHoldsItsPages) {
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    readAll(*t);
    rt::NetworkError otherFlag;
    dbf::WorkAreas other(*sys_, *errors_, otherFlag);
    otherStationWrites(other, *errors_, cdxPath(), "C00000", 7, "D00007");
    expectSeesTheChanges(*t, "C00000", 7, "D00007");
}

TEST_F(SharedUseFreshness, AChildProcessAppendsAndUpdatesTheIndexWhileTheTableIsHeldOpen) {
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    readAll(*t);
    t->goTo(1);
    ASSERT_TRUE(t->lockRecord());  // held all along: the child works on other records
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        rt::NetworkError flag;
        dbf::WorkAreas station(*sys_, *errors_, flag);
        otherStationWrites(station, *errors_, cdxPath(), "C15000", kRecords, "A00000");
        ::_exit(::testing::Test::HasFailure() || !ui_.callsOf("error").empty() ? 1 : 0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectSeesTheChanges(*t, "C15000", kRecords, "A00000");
    t->unlock();
}

TEST_F(SharedUseFreshness, ARecordChangedElsewhereReadsAfreshAtEveryJump) {
    // No record is added, so the record count does not tell that anything changed.
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    rt::NetworkError otherFlag;
    dbf::WorkAreas other(*sys_, *errors_, otherFlag);
    dbf::Table* w = other.use("C:\\T.DBF", "W");
    ASSERT_NE(w, nullptr);
    w->clearIndexes();  // NOME is in no index
    struct Jump {
        const char* what;
        std::function<void(dbf::Table&)> go;  // onto record 10
    };
    const std::vector<Jump> jumps = {
        {"record number", [](dbf::Table& r) { r.goTo(10); }},
        {"top, then steps",
         [](dbf::Table& r) {
             r.setOrder(0);
             r.goTop();
             r.skip(9);
         }},
        {"seek",
         [](dbf::Table& r) {
             r.setOrder(1);
             r.seek(code(10));
         }},
        {"bottom, then steps back",
         [](dbf::Table& r) {
             r.setOrder(0);
             r.goBottom();
             r.skip(-(kRecords - 10));
         }},
        {"no step",
         [](dbf::Table& r) {
             if (r.recNo() != 10) {
                 r.setOrder(0);
                 r.goTop();
                 r.skip(9);
             }
             r.skip(0);
         }},
    };
    int round = 0;
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.what);
        readAll(*t);
        j.go(*t);  // the record as it was, read and kept
        ASSERT_EQ(t->recNo(), 10u);
        const std::string now = "R" + std::to_string(++round);
        w->goTo(10);
        ASSERT_TRUE(w->lockRecord());
        w->replace("NOME", now);
        w->unlock();
        j.go(*t);
        ASSERT_EQ(t->recNo(), 10u);
        EXPECT_EQ(rt::trim(t->str("NOME")), now);
    }
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(SharedUseFreshness, ALockInTheMiddleOfAWalkKeepsItsPlaceInTheChangedIndex) {
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    t->setOrder(1);
    ASSERT_TRUE(t->seek(code(20)));
    t->skip(3);  // the walk reads ahead of the current entry
    ASSERT_EQ(rt::trim(t->str("CODIGO")), code(23));
    // Another station adds the same code again (its entry comes next: equal keys go by record
    // number) and moves a later code away.
    rt::NetworkError otherFlag;
    dbf::WorkAreas other(*sys_, *errors_, otherFlag);
    otherStationWrites(other, *errors_, cdxPath(), code(23), 25, "Z00025");
    ASSERT_TRUE(t->lockRecord());
    EXPECT_EQ(t->recNo(), 23u);
    std::vector<std::string> next;
    for (int i = 0; i < 3; ++i) {
        t->skip();
        next.push_back(rt::trim(t->str("CODIGO")) + "/" + std::to_string(t->recNo()));
    }
    EXPECT_EQ(next, (std::vector<std::string>{code(23) + "/" + std::to_string(kRecords + 1),
                                              code(24) + "/24", code(26) + "/26"}));
    t->unlock();
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(SharedUseFreshness, KeysChangedHereReachTheFileBeforeTheLockIsGiven) {
    // This station keeps an index of its own on NOME; the other station only reads it.
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    t->clearIndexes();
    dbf::IndexSpec byName;
    byName.keyExpression = "NOME";
    byName.keyLength = 10;
    byName.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("NOME")); };
    t->createIndex("C:\\NOMES", byName);
    rt::NetworkError otherFlag;
    dbf::WorkAreas other(*sys_, *errors_, otherFlag);
    dbf::Table* reader = other.use("C:\\T.DBF", "R");
    ASSERT_NE(reader, nullptr);
    reader->addIndex("C:\\NOMES");
    reader->setOrder(2);
    ASSERT_TRUE(reader->seek(std::string("N5")));  // its pages are cached now
    EXPECT_FALSE(reader->seek(std::string("ZZ")));

    t->goTo(5);
    ASSERT_TRUE(t->lockRecord());
    t->replace("NOME", "ZZ");
    ASSERT_TRUE(t->appendBlank());
    t->replace("NOME", "ZY");
    t->unlock();
    ASSERT_TRUE(reader->seek(std::string("ZZ")));
    EXPECT_EQ(reader->recNo(), 5u);
    ASSERT_TRUE(reader->seek(std::string("ZY")));
    EXPECT_EQ(reader->recNo(), uint32_t(kRecords + 1));
    EXPECT_FALSE(reader->seek(std::string("N5 ")));
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(SharedUseFreshness, WhatOthersWriteOnceAFileLockIsGivenBackIsSeen) {
    // While this station holds the file lock, no other one writes: its record locks and appends
    // are refused, so the files need no second look until the lock is given back.
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->lockFile());
    readAll(*t);
    rt::NetworkError otherFlag;
    dbf::WorkAreas other(*sys_, *errors_, otherFlag);
    dbf::Table* w = other.use("C:\\T.DBF", "W");
    ASSERT_NE(w, nullptr);
    w->clearIndexes();  // its key is not known here
    w->goTo(7);
    EXPECT_FALSE(w->lockRecord());
    EXPECT_FALSE(w->appendBlank());
    other.close("W");
    t->unlock();
    otherStationWrites(other, *errors_, cdxPath(), "C00000", 7, "D00007");
    expectSeesTheChanges(*t, "C00000", 7, "D00007");
}

}  // namespace

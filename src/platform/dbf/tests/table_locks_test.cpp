// Sharing between stations: share modes at open (also as the flock() of other xBase programs),
// record and file locks at the FoxPro offsets (seen by a second open in this process and by a
// child process), the index file's lock, and appends from two opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "dbf_fixture.h"
#include "platform/dbf/index_file.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_impl.h"
#include "platform/os/lock_offsets.h"
#include "platform/os/share_lock.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/code_page.h"
#include "stations_test_support.h"
#include "support/instant_sleeper.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::LockHolder;

class TableLocks : public DbfTest {
  protected:
    void SetUp() override {
        DbfTest::SetUp();
        other_ = std::make_unique<dbf::WorkAreas>(*sys_, *errors_, otherNetErr_);
        db_->create("C:\\SHARED.DBF", {{"NOME", 'C', 10, 0}, {"N", 'N', 4, 0}});
    }
    void TearDown() override {
        other_.reset();
        DbfTest::TearDown();
    }
    // Whether a child process can take a write lock on `length` bytes at `start` of the file.
    bool childCanLock(int64_t start, int64_t length = 1) {
        pid_t pid = fork();
        if (pid == 0) {
            int fd = ::open((root_ / "SHARED.DBF").c_str(), O_RDWR);
            _exit(fd >= 0 && os::tryLockRange(fd, start, length, true) ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Whether a child process can take flock(`how` | LOCK_NB) on the table.
    bool childCanFlock(int how) {
        return dbf_test::waitProcess(dbf_test::startProcess([&] {
                   int fd = ::open((root_ / "SHARED.DBF").c_str(), O_RDONLY);
                   return fd >= 0 && ::flock(fd, how | LOCK_NB) == 0 ? 0 : 1;
               })) == 0;
    }
    // The table with an index on NOME, kept current by this station's key.
    dbf::Table* openIndexed(dbf::WorkAreas& db, bool exclusive = false) {
        dbf::Table* t = db.use("C:\\SHARED.DBF", "", exclusive);
        if (t) t->setOrder(1);
        if (t)
            t->impl().bindOrderKey(
                1, [](const dbf::Table& r) { return dbf::KeyValue(r.str("NOME")); });
        return t;
    }
    void makeIndexed() {
        dbf::Table* t = db_->use("C:\\SHARED.DBF", "", true);
        for (const char* n : {"ANA", "BIA", "CAIO"}) {
            ASSERT_TRUE(t->appendBlank());
            t->replace("NOME", n);
        }
        dbf::IndexSpec spec;
        spec.keyExpression = "NOME";
        spec.keyLength = 10;
        spec.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("NOME")); };
        t->createIndex("C:\\SHARED.CDX", spec);
        db_->closeAll();
    }
    // The index's entries as stored: "key/recno" in order.
    std::string indexEntries() {
        auto f = dbf::openCdx((root_ / "SHARED.CDX").string(), false, *errors_);
        std::string out;
        for (bool ok = f->order(0).first(); ok; ok = f->order(0).next())
            out += rt::trim(std::string(f->order(0).key())) + "/" +
                   std::to_string(f->order(0).recno()) + " ";
        return out;
    }
    testing_support::InstantSleeper sleeper_;
    rt::NetworkError otherNetErr_;
    std::unique_ptr<dbf::WorkAreas> other_;  // a second station
};

TEST_F(TableLocks, ShareModesRefuseWithTheNetworkFlagAndOpenNothing) {
    dbf::Table* a = db_->use("C:\\SHARED.DBF", "", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(other_->use("C:\\SHARED.DBF"), nullptr);
    EXPECT_TRUE(other_->netErr());
    EXPECT_TRUE(other_->aliases().empty());
    EXPECT_TRUE(ui_.callsOf("error").empty());
    db_->closeAll();

    ASSERT_NE(db_->use("C:\\SHARED.DBF"), nullptr);
    EXPECT_EQ(other_->use("C:\\SHARED.DBF", "", true), nullptr);
    EXPECT_TRUE(other_->netErr());
    // a shared open beside a shared open, and the flag cleared by it
    EXPECT_NE(other_->use("C:\\SHARED.DBF"), nullptr);
    EXPECT_FALSE(other_->netErr());
}

TEST_F(TableLocks, ShareModesAreTheFlockOfOtherXBaseProgramsBothWays) {
    const std::string path = (root_ / "SHARED.DBF").string();
    {
        // Another program holds the table exclusively: no open of it here, shared or not.
        LockHolder other(path, [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; });
        ASSERT_TRUE(other.held());
        EXPECT_EQ(db_->use("C:\\SHARED.DBF"), nullptr);
        EXPECT_TRUE(db_->netErr());
        EXPECT_EQ(db_->use("C:\\SHARED.DBF", "", true), nullptr);
        EXPECT_TRUE(db_->netErr());
    }
    {
        // It holds it shared: a shared open here, no exclusive one.
        LockHolder other(path, [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; });
        ASSERT_TRUE(other.held());
        EXPECT_EQ(db_->use("C:\\SHARED.DBF", "", true), nullptr);
        EXPECT_TRUE(db_->netErr());
        EXPECT_NE(db_->use("C:\\SHARED.DBF"), nullptr);
        db_->closeAll();
    }
    // Held here exclusively, it is refused to the other program's shared open.
    ASSERT_NE(db_->use("C:\\SHARED.DBF", "", true), nullptr);
    EXPECT_FALSE(childCanFlock(LOCK_SH));
    db_->closeAll();
    // Held here shared: its shared open goes, its exclusive one not.
    ASSERT_NE(db_->use("C:\\SHARED.DBF"), nullptr);
    EXPECT_TRUE(childCanFlock(LOCK_SH));
    EXPECT_FALSE(childCanFlock(LOCK_EX));
    db_->closeAll();
    EXPECT_TRUE(childCanFlock(LOCK_EX));
    EXPECT_TRUE(ui_.callsOf("error").empty());
}

TEST_F(TableLocks, AccessDeniedIsARefusalToo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root is never denied access";
    std::filesystem::permissions(root_ / "SHARED.DBF", std::filesystem::perms::none);
    EXPECT_EQ(db_->use("C:\\SHARED.DBF"), nullptr);
    EXPECT_TRUE(db_->netErr());
    EXPECT_TRUE(ui_.callsOf("error").empty());
}

TEST_F(TableLocks, RecordAndFileLocksBetweenTwoOpens) {
    dbf::Table* a = db_->use("C:\\SHARED.DBF");
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->appendBlank());
    a->unlock();
    dbf::Table* b = other_->use("C:\\SHARED.DBF");
    ASSERT_NE(b, nullptr);

    a->goTo(1);
    ASSERT_TRUE(a->lockRecord());
    b->goTo(1);
    EXPECT_FALSE(b->lockRecord());
    b->goTo(2);
    EXPECT_TRUE(b->lockRecord());
    EXPECT_FALSE(a->lockFile());  // a record of the other open is locked
    b->unlock();
    EXPECT_TRUE(a->lockFile());
    b->goTo(2);
    EXPECT_FALSE(b->lockRecord());
    EXPECT_FALSE(b->lockFile());
    a->unlock();
    EXPECT_TRUE(b->lockFile());
    b->unlock();
    // A record lock taken again after another station changed the record reads it afresh.
    b->goTo(1);
    ASSERT_TRUE(b->lockRecord());
    b->replace("NOME", "de B");
    b->unlock();
    a->goTo(1);
    ASSERT_TRUE(a->lockRecord());
    EXPECT_EQ(a->str("NOME"), "de B      ");
}

TEST_F(TableLocks, AppendsFromTwoOpensTakeTheirOwnRecords) {
    dbf::Table* a = db_->use("C:\\SHARED.DBF");
    dbf::Table* b = other_->use("C:\\SHARED.DBF");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(a->appendBlank());
        a->replace("NOME", "A" + std::to_string(i));
        ASSERT_TRUE(b->appendBlank());
        b->replace("NOME", "B" + std::to_string(i));
    }
    EXPECT_EQ(a->recNo(), 5u);
    EXPECT_EQ(b->recNo(), 6u);
    a->unlock();
    b->unlock();
    std::string names;
    for (a->goTop(); !a->eof(); a->skip()) names += rt::trim(a->str("NOME")) + " ";
    EXPECT_EQ(names, "A0 B0 A1 B1 A2 B2 ");
    EXPECT_EQ(b->recCount(), 6u);
}

TEST_F(TableLocks, AnAppendedRecordIsLockedUntilUnlock) {
    dbf::Table* a = db_->use("C:\\SHARED.DBF");
    dbf::Table* b = other_->use("C:\\SHARED.DBF");
    ASSERT_TRUE(a->appendBlank());
    a->replace("NOME", "novo");
    b->goTo(1);
    EXPECT_FALSE(b->lockRecord());
    a->unlock();  // writes the record and frees it
    EXPECT_TRUE(b->lockRecord());
    EXPECT_EQ(std::string(b->view("NOME")), "novo      ");
}

TEST_F(TableLocks, AppendUnderAnotherStationsFileLockFailsWithTheFlag) {
    dbf::Table* a = db_->use("C:\\SHARED.DBF");
    dbf::Table* b = other_->use("C:\\SHARED.DBF");
    ASSERT_TRUE(b->lockFile());
    EXPECT_FALSE(a->appendBlank());
    EXPECT_TRUE(db_->netErr());
    // The file lock leaves the append byte free: refused by the lock of the new record at
    // once, not after a wait for the header lock.
    EXPECT_EQ(sleeper_.naps, 0);
    EXPECT_EQ(a->recCount(), 0u);
    b->unlock();
    EXPECT_TRUE(a->appendBlank());
    EXPECT_FALSE(db_->netErr());
}

TEST_F(TableLocks, ExclusiveUseLocksAlwaysSucceed) {
    dbf::Table* a = db_->use("C:\\SHARED.DBF", "", true);
    ASSERT_TRUE(a->appendBlank());
    EXPECT_TRUE(a->lockRecord());
    EXPECT_TRUE(a->lockFile());
}

TEST_F(TableLocks, ChildProcessSeesTheLocksAtTheFoxProOffsets) {
    // Without a compound index: record n at 0x40000000 + (n - 1) * reclen + header length.
    dbf::Table* a = db_->use("C:\\SHARED.DBF");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a->appendBlank());
    a->unlock();
    const int64_t headerLen = 32 + 2 * 32 + 1, recLen = 15;
    a->goTo(3);
    ASSERT_TRUE(a->lockRecord());
    EXPECT_FALSE(childCanLock(0x40000000LL + 2 * recLen + headerLen));
    EXPECT_TRUE(childCanLock(0x40000000LL + 1 * recLen + headerLen));
    a->unlock();
    EXPECT_TRUE(childCanLock(0x40000000LL + 2 * recLen + headerLen));
    ASSERT_TRUE(a->lockFile());
    EXPECT_FALSE(childCanLock(0x40000001LL));
    EXPECT_FALSE(childCanLock(0x40000000LL + 0x3FFFFFFD));
    EXPECT_TRUE(childCanLock(0x40000000LL + 0x3FFFFFFE));
    EXPECT_TRUE(childCanLock(0x40000000LL - 1));
    // The append byte stays free: another program's append takes it and is then refused by the
    // lock of its new record, not kept waiting for the whole file lock.
    EXPECT_TRUE(childCanLock(0x40000000LL));
    a->unlock();
    db_->closeAll();

    // With a compound index: record n at 0x7FFFFFFE - n, the file lock below the base.
    dbf::IndexSpec spec;
    spec.keyExpression = "NOME";
    spec.keyType = 'C';
    spec.keyLength = 10;
    spec.key = [](const dbf::Table& t) { return dbf::KeyValue(t.str("NOME")); };
    a = db_->use("C:\\SHARED.DBF", "", true);
    a->createIndex("C:\\SHARED.CDX", spec);
    db_->closeAll();
    a = db_->use("C:\\SHARED.DBF");
    a->goTo(2);
    ASSERT_TRUE(a->lockRecord());
    EXPECT_FALSE(childCanLock(0x7FFFFFFELL - 2));
    EXPECT_TRUE(childCanLock(0x7FFFFFFELL - 3));
    a->unlock();
    ASSERT_TRUE(a->lockFile());
    EXPECT_FALSE(childCanLock(0x7FFFFFFELL - 0x07FFFFFF));
    EXPECT_TRUE(childCanLock(0x7FFFFFFELL));  // the header byte stays free
    a->unlock();
}

TEST_F(TableLocks, AMemoWaitsForTheMemoFilesLockThenReportsALockError) {
    db_->create("C:\\MEMOS.DBF", {{"NOME", 'C', 10, 0}, {"OBS", 'M', 10, 0}});
    dbf::Table* t = db_->use("C:\\MEMOS.DBF");
    ASSERT_TRUE(t->appendBlank());
    t->replaceMemo("OBS", "primeiro");
    t->unlock();
    const std::string memoBefore = dbf_test::readFile(root_ / "MEMOS.FPT");
    {
        // Another program hands out blocks: it holds byte 0 of the memo file.
        LockHolder other((root_ / "MEMOS.FPT").string(), [](int fd) {
            return os::tryLockRange(fd, os::locks::kMemoByte, 1, true);
        });
        ASSERT_TRUE(other.held());
        ASSERT_TRUE(t->lockRecord());
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        t->replaceMemo("OBS", "segundo, mais longo que o primeiro texto");
        ASSERT_EQ(ui_.callsOf("error").size(), 1u);
        const rt::Error e = ui_.callsOf("error")[0].error;
        EXPECT_EQ(e.description, "Lock error");
        EXPECT_EQ(e.fileName, "C:\\MEMOS.FPT");
        EXPECT_TRUE(e.canRetry);
        EXPECT_GE(sleeper_.slept, std::chrono::milliseconds(5000));
        // Default: nothing written, the record keeps its memo.
        EXPECT_EQ(t->memo("OBS"), "primeiro");
        EXPECT_EQ(dbf_test::readFile(root_ / "MEMOS.FPT"), memoBefore);
    }
    // Once the other program lets go, the memo is written, and the lock is given back after.
    t->replaceMemo("OBS", "segundo, mais longo que o primeiro texto");
    t->unlock();
    EXPECT_EQ(t->memo("OBS"), "segundo, mais longo que o primeiro texto");
    EXPECT_TRUE(LockHolder((root_ / "MEMOS.FPT").string(), [](int fd) {
                    return os::tryLockRange(fd, os::locks::kMemoByte, 1, true);
                }).held());
    EXPECT_EQ(ui_.callsOf("error").size(), 1u);
}

TEST_F(TableLocks, TheLockOfARecordPastOneGibibyteNeverMeetsTheShareMode) {
    // A sparse table without an index whose last record's lock, 0x40000000 + (n - 1) * 439 + 65,
    // falls on byte 0x80000000: one field of 438 bytes (the high byte of a long character
    // field's width in its decimals byte).
    const uint32_t n = 2445882, recLen = 439, headerLen = 65;
    ASSERT_EQ(os::locks::kPlainBase + int64_t(n - 1) * recLen + headerLen, 0x80000000LL);
    std::string header(headerLen, '\0');
    header[0] = 0x03;
    for (int i = 0; i < 4; ++i) header[size_t(4 + i)] = char(n >> (8 * i));
    header[8] = char(headerLen), header[10] = char(recLen & 0xFF), header[11] = char(recLen >> 8);
    header.replace(32, 4, "NOME");
    header[32 + 11] = 'C', header[32 + 16] = char(438 & 0xFF), header[32 + 17] = char(438 >> 8);
    header[64] = 0x0D;
    {
        std::ofstream out(root_ / "BIG.DBF", std::ios::binary);
        out << header;
        out.seekp(std::streamoff(headerLen) + std::streamoff(n) * recLen);
        out << '\x1A';  // the records between stay a hole in the file
    }
    dbf::Table* a = db_->use("C:\\BIG.DBF", "A");
    dbf::Table* b = other_->use("C:\\BIG.DBF", "B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->goTo(n);
    b->goTo(n);
    ASSERT_FALSE(a->eof());
    // Two opens: the record is locked by one of them at a time, as any other record.
    EXPECT_TRUE(a->lockRecord());
    EXPECT_FALSE(b->lockRecord());
    a->unlock();
    EXPECT_TRUE(b->lockRecord());
    b->unlock();
    other_->closeAll();
    // One open: locking and unlocking the record leaves its share mode standing.
    EXPECT_TRUE(a->lockRecord());
    a->unlock();
    const int fd = ::open((root_ / "BIG.DBF").c_str(), O_RDWR);
    EXPECT_FALSE(os::tryLockRange(fd, os::locks::kShareModeByte, 1, true));
    ::close(fd);
    EXPECT_EQ(other_->use("C:\\BIG.DBF", "", true), nullptr);
    EXPECT_TRUE(other_->netErr());
    EXPECT_TRUE(ui_.callsOf("error").empty());
}

// An index file that only tells which lock it holds: '-', 'S'hared or e'X'clusive.
class LockStateIndex : public dbf::IndexFile {
  public:
    explicit LockStateIndex(std::string name) : name_(std::move(name)) {}
    const std::string& hostPath() const override { return name_; }
    int orderCount() const override { return 0; }
    dbf::IndexOrder& order(int) override { std::abort(); }
    void flush() override {}
    bool tryLock(bool exclusive) override {
        state = exclusive ? 'X' : 'S';
        return true;
    }
    void unlock() override { state = '-'; }
    char state = '-';

  private:
    std::string name_;
};

TEST(IndexHolds, AHoldGivenBackOutOfOrderGivesBackItsOwnFilesOnly) {
    LockStateIndex a("A"), b("B"), c("C");
    dbf::TableLocks locks(-1, dbf::LockScheme(true, 65, 10));
    const std::vector<dbf::IndexFile*> justA{&a}, aAndB{&a, &b}, justC{&c};
    auto states = [&] { return std::string{a.state, b.state, c.state}; };

    dbf::TableLocks::IndexHold outer = locks.indexes(justA, false, "TEST");
    dbf::TableLocks::IndexHold inner = locks.indexes(aAndB, true, "TEST");
    EXPECT_EQ(states(), "XX-");
    outer.release();  // before the hold taken after it
    EXPECT_EQ(states(), "XX-");
    dbf::TableLocks::IndexHold later = locks.indexes(justC, false, "TEST");
    EXPECT_EQ(states(), "XXS");
    inner.release();
    EXPECT_EQ(states(), "--S");
    std::string taken;
    later.forEachTaken([&](dbf::IndexFile* f) { taken += f->hostPath(); });
    EXPECT_EQ(taken, "C");
    later.release();
    EXPECT_EQ(states(), "---");
    // Nothing is left over to be given back twice or kept.
    {
        dbf::TableLocks::IndexHold again = locks.indexes(aAndB, false, "TEST");
        EXPECT_EQ(states(), "SS-");
    }
    EXPECT_EQ(states(), "---");
}

}  // namespace

namespace {

class IndexLocks : public TableLocks {
  protected:
    void SetUp() override {
        TableLocks::SetUp();
        makeIndexed();
        cdx_ = (root_ / "SHARED.CDX").string();
    }
    static bool lockIndexByte(int fd, bool exclusive) {
        return os::tryLockRange(fd, 0x7FFFFFFELL, 1, exclusive);
    }
    std::string cdx_;
};

TEST_F(IndexLocks, SeeksAndChangesWaitFiveSecondsForAnotherWriterThenReportALockError) {
    dbf::Table* t = openIndexed(*db_);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->seek(std::string("CAIO")));  // its pages read
    t->goTo(2);
    ASSERT_TRUE(t->lockRecord());
    {
        // Another station holds the lock but has changed nothing yet: a seek among the pages
        // read before reads nothing of the file and needs no lock.
        LockHolder idle(cdx_, [](int fd) { return lockIndexByte(fd, true); });
        ASSERT_TRUE(idle.held());
        EXPECT_TRUE(t->seek(std::string("ANA")));
        EXPECT_EQ(sleeper_.naps, 0);
        t->goTo(2);
    }
    // Now it is in the middle of a change (the change counter in the file's header has moved).
    LockHolder writer(cdx_, [](int fd) {
        const char counter[4] = {0x7F, 0, 0, 0};
        return lockIndexByte(fd, true) && ::pwrite(fd, counter, 4, 8) == 4;
    });
    ASSERT_TRUE(writer.held());

    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_FALSE(t->seek(std::string("BIA")));
    ASSERT_EQ(ui_.callsOf("error").size(), 1u);
    rt::Error e = ui_.callsOf("error")[0].error;
    EXPECT_EQ(e.description, "Lock error");
    EXPECT_NE(e.fileName.find("SHARED.CDX"), std::string::npos);
    EXPECT_TRUE(e.canRetry);
    EXPECT_GE(sleeper_.slept, std::chrono::milliseconds(5000));
    EXPECT_LT(sleeper_.slept, std::chrono::milliseconds(5100));

    // A change of a key waits the same and is then left pending: neither the record nor the
    // index is written, until the lock can be had.
    const std::string before = dbf_test::readFile(root_ / "SHARED.DBF");
    t->goTo(2);
    t->replace("NOME", "BETO");
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    t->skip(0);
    ASSERT_EQ(ui_.callsOf("error").size(), 2u);
    EXPECT_EQ(ui_.callsOf("error")[1].error.description, "Lock error");
    EXPECT_EQ(dbf_test::readFile(root_ / "SHARED.DBF"), before);
    EXPECT_EQ(indexEntries(), "ANA/1 BIA/2 CAIO/3 ");
    writer.letGo();
    t->unlock();
    EXPECT_EQ(indexEntries(), "ANA/1 BETO/2 CAIO/3 ");
    EXPECT_TRUE(t->seek(std::string("BETO")));
    EXPECT_EQ(t->recNo(), 2u);
    EXPECT_EQ(ui_.callsOf("error").size(), 2u);
}

TEST_F(IndexLocks, ReadersShareTheLockThatWritersTakeAlone) {
    dbf::Table* t = openIndexed(*db_);
    ASSERT_NE(t, nullptr);
    {
        LockHolder reader(cdx_, [](int fd) { return lockIndexByte(fd, false); });
        ASSERT_TRUE(reader.held());
        EXPECT_TRUE(t->seek(std::string("CAIO")));  // a reader beside a reader
        EXPECT_EQ(sleeper_.naps, 0);
        ASSERT_TRUE(t->lockRecord());
        t->replace("NOME", "CELSO");
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Retry);  // once more after the wait
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        t->unlock();
        EXPECT_EQ(ui_.callsOf("error").size(), 2u);
        EXPECT_EQ(indexEntries(), "ANA/1 BIA/2 CAIO/3 ");
    }
    t->unlock();
    EXPECT_EQ(indexEntries(), "ANA/1 BIA/2 CELSO/3 ");
    // While this station changes pages, another one can take no lock on them; between its
    // operations it holds none.
    EXPECT_TRUE(LockHolder(cdx_, [](int fd) { return lockIndexByte(fd, true); }).held());
}

TEST_F(IndexLocks, AnExclusiveOpenTakesNoIndexLock) {
    LockHolder writer(cdx_, [](int fd) { return lockIndexByte(fd, true); });
    ASSERT_TRUE(writer.held());
    dbf::Table* t = openIndexed(*db_, true);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->seek(std::string("ANA")));
    t->replace("NOME", "ALICE");
    t->goTop();
    EXPECT_EQ(rt::trim(t->str("NOME")), "ALICE");
    EXPECT_EQ(sleeper_.naps, 0);
    EXPECT_TRUE(ui_.callsOf("error").empty());
}

}  // namespace

// Sharing between stations: share modes at open, record and file locks at the FoxPro offsets
// (seen by a second open in this process and by a child process), and appends from two opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dbf_fixture.h"
#include "platform/dbf/ascii_case.h"
#include "platform/dbf/table.h"
#include "platform/os/share_lock.h"
#include "platform/runtime/clock.h"

namespace {

using dbf_test::DbfTest;

class NoSleep : public rt::Sleeper {
  public:
    void sleep(std::chrono::milliseconds) override { ++naps; }
    int naps = 0;
};

class TableLocks : public DbfTest {
  protected:
    void SetUp() override {
        DbfTest::SetUp();
        rt::setSleeper(&sleeper_);
        other_ = std::make_unique<dbf::WorkAreas>(*sys_, *errors_, otherNetErr_);
        db_->create("C:\\SHARED.DBF", {{"NOME", 'C', 10, 0}, {"N", 'N', 4, 0}});
    }
    void TearDown() override {
        other_.reset();
        rt::setSleeper(nullptr);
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
    NoSleep sleeper_;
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
    for (a->goTop(); !a->eof(); a->skip()) names += dbf::trimName(a->str("NOME")) + " ";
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
    EXPECT_FALSE(childCanLock(0x40000000LL + 0x3FFFFFFC));
    EXPECT_TRUE(childCanLock(0x40000000LL - 1));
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

}  // namespace

// Drive checks: present, writable, free bytes.
#include <sys/statvfs.h>

#include "os_fixture.h"

namespace os_test {
namespace {

// /proc is a mount point of its own that nobody, root included, can create files in.
bool procIsAMountPoint() {
    struct stat proc, top;
    return ::stat("/proc", &proc) == 0 && ::stat("/", &top) == 0 && proc.st_dev != top.st_dev;
}

class DrivesTest : public OsTest {
  protected:
    void SetUp() override {
        OsTest::SetUp();
        writeFile(root_ / "file", "not a folder");
        fs::create_directories(root_ / "pen");
        table_.add(os::Drive{'F', (root_ / "file").string(), false});
        table_.add(os::Drive{'G', (root_ / "gone").string(), false});
        table_.add(os::Drive{'E', (root_ / "pen").string(), true});  // nothing mounted on it
        if (procIsAMountPoint()) {
            table_.add(os::Drive{'P', "/proc", false});
            table_.add(os::Drive{'R', "/proc", true});
        }
        sys_ = std::make_unique<os::System>(table_, netErr_);
        fs::create_directories(root_ / "c/SISTEMA");
        cd(root_ / "c/SISTEMA");
    }
};

TEST_F(DrivesTest, PresenceFollowsTheTableAndTheFolder) {
    struct Case {
        char letter;
        bool present;
    } cases[] = {
        {'C', true},
        {'c', true},
        {'D', true},
        {'Z', true},
        {' ', true} /* the current drive */,
        {'Q', false} /* not in the table */,
        {'F', false} /* a file */,
        {'G', false} /* missing */,
        {'E', false} /* removable, nothing mounted */,
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(sys_->drivePresent(tc.letter), tc.present) << tc.letter;
        if (!tc.present) {
            EXPECT_FALSE(sys_->driveWritable(tc.letter)) << tc.letter;
            EXPECT_EQ(sys_->driveFreeBytes(tc.letter), 0u) << tc.letter;
        }
    }
    if (!procIsAMountPoint()) GTEST_SKIP() << "/proc is not a mount point here";
    EXPECT_TRUE(sys_->drivePresent('R'));  // removable, and something is mounted on it
}

TEST_F(DrivesTest, WritableMakesAndRemovesTheProbeWithoutMovingTheCurrentDirectory) {
    EXPECT_TRUE(sys_->driveWritable('C'));
    EXPECT_TRUE(sys_->driveWritable('d'));
    EXPECT_TRUE(sys_->driveWritable(' '));
    EXPECT_EQ(fs::current_path(), root_ / "c/SISTEMA");
    for (const auto& dir : {root_ / "c", root_ / "c/SISTEMA", root_ / "d"})
        EXPECT_FALSE(fs::exists(dir / "wwxxyyzz.xyz")) << dir;

    // The probe goes into the drive's current folder: the current directory on the current
    // drive, the root on any other. A folder of the probe's name in C:\ blocks only the latter.
    fs::create_directory(root_ / "c/wwxxyyzz.xyz");
    EXPECT_TRUE(sys_->driveWritable('C'));
    cd(root_ / "d");
    EXPECT_FALSE(sys_->driveWritable('C'));
    EXPECT_TRUE(sys_->driveWritable('D'));
    EXPECT_TRUE(fs::is_directory(root_ / "c/wwxxyyzz.xyz"));
    EXPECT_EQ(fs::current_path(), root_ / "d");

    if (!procIsAMountPoint()) GTEST_SKIP() << "/proc is not a mount point here";
    EXPECT_TRUE(sys_->drivePresent('P'));
    EXPECT_FALSE(sys_->driveWritable('P'));
}

TEST_F(DrivesTest, FreeBytesAreWhatTheUserMayUse) {
    struct statvfs vfs;
    ASSERT_EQ(::statvfs((root_ / "c").c_str(), &vfs), 0);
    const uint64_t expected = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    const uint64_t got = sys_->driveFreeBytes('C');
    // Other programs write to the same file system meanwhile.
    const uint64_t slack = 256ull << 20;
    EXPECT_GT(got, 0u);
    EXPECT_LE(got, expected + slack);
    EXPECT_GE(got + slack, expected);
    EXPECT_GT(sys_->driveFreeBytes(' '), 0u);  // the current drive, C
}

}  // namespace
}  // namespace os_test

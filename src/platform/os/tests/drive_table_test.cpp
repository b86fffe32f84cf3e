// The drive table: letters, folders and which drive holds a host path.
#include <stdexcept>

#include "os_fixture.h"

namespace os_test {
namespace {

TEST(DriveTableTest, LettersFoldersAndTheRootDrive) {
    os::DriveTable table;
    ASSERT_NE(table.find('Z'), nullptr);  // the root drive is there from the start
    EXPECT_EQ(table.find('z')->hostRoot, "/");

    table.add(os::Drive{'c', "/srv/estacao/c/", false});
    table.add(os::Drive{'E', "/srv/estacao/c/pen", true});
    ASSERT_NE(table.find('C'), nullptr);
    EXPECT_EQ(table.find('c')->letter, 'C');
    EXPECT_EQ(table.find('C')->hostRoot, "/srv/estacao/c");
    EXPECT_EQ(table.find('D'), nullptr);
    EXPECT_THROW(table.add(os::Drive{'1', "/x", false}), std::invalid_argument);
    EXPECT_THROW(table.add(os::Drive{'D', "", false}), std::invalid_argument);

    struct Case {
        const char* host;
        char letter;
    } cases[] = {
        {"/srv/estacao/c", 'C'},
        {"/srv/estacao/c/BIL", 'C'},
        {"/srv/estacao/cx", 'Z'},
        {"/srv/estacao/c/pen", 'E'},
        {"/srv/estacao/c/pen/A", 'E'},
        {"/srv/estacao/c/pendrive", 'C'},
        {"/", 'Z'},
        {"/tmp", 'Z'},
    };
    for (const auto& tc : cases) {
        const os::Drive* d = table.driveOf(tc.host);
        ASSERT_NE(d, nullptr) << tc.host;
        EXPECT_EQ(d->letter, tc.letter) << tc.host;
    }

    table.setRootLetter('y');
    EXPECT_EQ(table.find('Z'), nullptr);
    EXPECT_EQ(table.rootLetter(), 'Y');
    EXPECT_EQ(table.driveOf("/tmp")->letter, 'Y');
    EXPECT_EQ(table.driveOf("/srv/estacao/c/BIL")->letter, 'C');
}

}  // namespace
}  // namespace os_test

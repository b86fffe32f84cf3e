// The audit export over bad sources: damaged tables and index files, an order the index file
// lacks, tables held exclusively by another process. Each is a clear error through the error
// handler naming the file; never a crash, a hang, or a change to a module table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "audit_installation.h"
#include "platform/os/share_lock.h"
#include "support/audit_sources.h"

namespace audit_test {
namespace {

namespace src = testing_support::audit_sources;

// Another process holding a file exclusively (the share mode a module program opening it
// exclusively takes), until destroyed.
class ExclusiveHolder {
  public:
    explicit ExclusiveHolder(const fs::path& file) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
        const std::string path = file.string();
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            const char ok =
                fd >= 0 && os::acquireShareMode(fd, true) == os::ShareResult::Ok ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(2);
            char dummy;
            while (read(release[0], &dummy, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char ok = 'n';
        holding_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~ExclusiveHolder() {
        close(release_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    bool holding() const { return holding_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

void truncateTo(const fs::path& file, uintmax_t size) {
    fs::resize_file(file, size);
}

// The error dialogs shown, as "description (file)".
std::vector<std::string> errorsShown(const AuditInstallation& in) {
    std::vector<std::string> out;
    for (const auto& c : in.ui.callsOf("error"))
        out.push_back(c.error.description + " (" + c.error.fileName + ")");
    return out;
}

bool mentions(const std::vector<std::string>& errors, const std::string& file) {
    for (const std::string& e : errors)
        if (e.find(file) != std::string::npos) return true;
    return false;
}

class AuditFailuresTest : public ::testing::Test {
  protected:
    void SetUp() override { in.writeAll(); }
    // Runs the year 2008 answering every error dialog with Default.
    void runAnsweringDefault() {
        for (int i = 0; i < 20; ++i) in.ui.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        in.run(day(1, 1, 2008), day(31, 12, 2008));
    }
    size_t rowsOf(const char* table) { return in.rows(table).size(); }
    AuditInstallation in;
};

TEST_F(AuditFailuresTest, DamagedSourcesEndTheirStepsAfterOneErrorNamingTheFile) {
    struct Case {
        const char* name;
        const char* file;  // damaged
        std::function<void(const fs::path&)> damage;
        std::vector<const char*> empty;  // tables left empty
    };
    const Case cases[] = {
        {"table with a cut header",
         "APY/CADFOR.DBF",
         [](const fs::path& f) { truncateTo(f, 20); },
         {"CADFOR", "CADITE", "CADCOT", "CADPED", "CADNFE"}},
        {"index file with a cut header",
         "BIL/CADNF2.CDX",
         [](const fs::path& f) { truncateTo(f, 700); },
         {"CADNFS"}},
        // The last tag's pages lie at the file's end: cut off, its root lies outside it.
        {"index file with a page outside it",
         "APY/CADTTP.CDX",
         [](const fs::path& f) { truncateTo(f, fs::file_size(f) - 512); },
         {"CADTP1", "CADTP2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuditInstallation one;
        one.writeAll();
        c.damage(one.install() / c.file);
        for (int i = 0; i < 20; ++i) one.ui.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        const auto before = one.snapshot();
        one.run(day(1, 1, 2008), day(31, 12, 2008));

        const std::vector<std::string> errors = errorsShown(one);
        ASSERT_FALSE(errors.empty());
        for (const std::string& e : errors)
            EXPECT_TRUE(mentions({e}, std::string(c.file).substr(4))) << e;
        EXPECT_EQ(AuditInstallation::changed(before, one.snapshot()), std::vector<std::string>{});
        for (const char* table : {"CADFOR", "CADCLI", "CADITE", "CADCOT", "CADPED", "CADNFE",
                                  "CADNFS", "CADTR1", "CADTR2", "CADTP1", "CADTP2"}) {
            const bool empty = std::find_if(c.empty.begin(), c.empty.end(), [&](const char* t) {
                                   return std::string(t) == table;
                               }) != c.empty.end();
            EXPECT_EQ(one.rows(table).empty(), empty) << table;
        }
        // Error.log in the installation directory names the file too.
        EXPECT_NE(AuditInstallation::bytes(one.install() / "Error.log")
                      .find(std::string(c.file).substr(4)),
                  std::string::npos);
    }
}

// A page of the walked order that cannot be read, met half-way through the walk: one error,
// then the step ends with what it wrote; the walk never goes round or on for ever.
TEST_F(AuditFailuresTest, AnUnreadablePageMetDuringTheWalkEndsTheStep) {
    std::vector<Rec> titles;
    for (int i = 0; i < 400; ++i)
        titles.push_back({{{"NUMTIT", "P-" + std::to_string(1000 + i)},
                           {"DATVEN", rt::Date::fromJulian(day(1, 1, 2008).julian() + i % 300)},
                           {"VALOR", 1.0 + i},
                           {"SALDO", 1.0},
                           {"DATBAI", day(2, 2, 2008)},
                           {"VALPAGO", 1.0}}});
    in.writeTable(".\\APY\\CADTTP", src::kPayables, titles, kPayableTags);
    // Order 7 is the file's last tag: its leaves, then its root, end the file. The root's key
    // count is the number of leaves; the second leaf gets a key count no page can hold.
    const fs::path cdx = in.install() / "APY" / "CADTTP.CDX";
    std::string bytes = AuditInstallation::bytes(cdx);
    const size_t root = bytes.size() - 512;
    const size_t leaves = uint8_t(bytes[root + 2]) | uint8_t(bytes[root + 3]) << 8;
    ASSERT_GE(leaves, 3u);
    const size_t second = root - (leaves - 1) * 512;
    bytes[second + 2] = char(0xFF);
    bytes[second + 3] = char(0x7F);
    std::ofstream(cdx, std::ios::binary | std::ios::trunc) << bytes;

    runAnsweringDefault();
    const std::vector<std::string> errors = errorsShown(in);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(mentions(errors, "CADTTP.CDX")) << errors[0];
    EXPECT_EQ(rowsOf("CADTP1"), 400u);  // order 6 is whole
    EXPECT_LT(rowsOf("CADTP2"), 400u);
    EXPECT_EQ(rowsOf("CADTR1"), 4u);  // and the steps before go on as ever
}

TEST_F(AuditFailuresTest, AnOrderAboveTheTagCountIsAnErrorNamingTheTable) {
    // The receivable titles with three tags: steps 8 and 9 ask for order 7.
    in.writeTable(".\\ARC\\CADTTR", src::kReceivables,
                  {{{{"NUMTIT", std::string("R-1")},
                     {"DATVEN", day(1, 3, 2008)},
                     {"SALDO", 1.0},
                     {"VALPAGO", 1.0},
                     {"DATBAI", day(1, 3, 2008)}}}},
                  {{"NUMTIT", {"NUMTIT"}}, {"CLIENTE", {"CODCLI"}}, {"VENCTO", {"DATVEN"}}});
    runAnsweringDefault();
    const std::vector<std::string> errors = errorsShown(in);
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors) {
        EXPECT_NE(e.find("Order not found"), std::string::npos) << e;
        EXPECT_TRUE(mentions({e}, "CADTTR")) << e;
    }
    EXPECT_EQ(rowsOf("CADTR1"), 0u);
    EXPECT_EQ(rowsOf("CADTR2"), 0u);
    EXPECT_EQ(rowsOf("CADTP1"), 4u);  // the export went on
}

TEST_F(AuditFailuresTest, ASourceHeldExclusivelyEndsTheProgramWithAnErrorNamingIt) {
    ExclusiveHolder holder(in.install() / "ARC" / "CADTTR.DBF");
    ASSERT_TRUE(holder.holding());
    in.ui.errorAnswers.push_back(rt::Ui::ErrorChoice::Quit);
    const auto before = in.snapshot();
    EXPECT_THROW(in.run(day(1, 1, 2008), day(31, 12, 2008)), rt::ProgramExit);
    in.ctx().db.closeAll();  // as the program's end does, after the exit-time procedure

    const auto errors = in.ui.callsOf("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error.fileName, ".\\ARC\\CADTTR.DBF");
    EXPECT_EQ(errors[0].error.description, "Work area not in use");
    EXPECT_FALSE(errors[0].error.canDefault);
    // What the earlier steps wrote stays; the step's own table exists, empty.
    EXPECT_EQ(rowsOf("CADNFS"), 4u);
    EXPECT_EQ(rowsOf("CADTR1"), 0u);
    EXPECT_FALSE(fs::exists(in.korvalis() / "CADTR2.DBF"));
    EXPECT_EQ(AuditInstallation::changed(before, in.snapshot()), std::vector<std::string>{});
    EXPECT_NE(AuditInstallation::bytes(in.install() / "Error.log").find("CADTTR.DBF"),
              std::string::npos);
}

TEST_F(AuditFailuresTest, AnOutputTableHeldByAnotherProgramIsAnErrorNamingIt) {
    in.run(day(1, 1, 2008), day(31, 12, 2008));
    ExclusiveHolder holder(in.korvalis() / "CADCLI.DBF");
    ASSERT_TRUE(holder.holding());
    in.ui.errorAnswers.push_back(rt::Ui::ErrorChoice::Quit);
    EXPECT_THROW(in.run(day(1, 1, 2008), day(31, 12, 2008)), rt::ProgramExit);
    in.ctx().db.closeAll();
    const auto errors = in.ui.callsOf("error");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().error.fileName.find("KORVALIS"), std::string::npos);
    EXPECT_NE(errors.back().error.fileName.find("CADCLI"), std::string::npos);
    EXPECT_EQ(rowsOf("CADFOR"), 3u);
}

}  // namespace
}  // namespace audit_test

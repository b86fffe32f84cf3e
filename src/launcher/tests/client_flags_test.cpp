// The client flags from the company register: the name test, the order of the fallback
// copies when the register is held elsewhere, and a damaged register.
#include "launcher/client_flags.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "company_register_file.h"
#include "installation_fixture.h"
#include "platform/os/share_lock.h"

namespace launcher_test {
namespace {

using launcher::ClientFlags;
using launcher::flagsFromName;
using launcher::readClientFlags;

TEST(ClientFlags, FromTheCompanyName) {
    struct Case {
        const char* name;
        ClientFlags expected;
    };
    const Case cases[] = {
        {"", {}},
        {"INDUSTRIA BRENATO LTDA", {true, false, false}},
        {"Comercial brenato", {true, false, false}},  // upper-cased before the test
        {"SOLMARINO E KRIX", {false, true, true}},
        {"KRIXEL PECAS", {false, false, true}},  // anywhere, also inside a word
        {"BRENATO SOLMARINO KRIX", {true, true, true}},
        {"SOL MARINO", {}},
        // Only a-z are upper-cased: an accented letter does not become its capital.
        {"KRÍX", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flagsFromName(c.name), c.expected);
    }
}

// Holds a file with the exclusive share mode, as a module program does.
class Holder {
  public:
    explicit Holder(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(os::acquireShareMode(fd_, true), os::ShareResult::Ok);
    }
    ~Holder() { ::close(fd_); }

  private:
    int fd_;
};

TEST(ClientFlags, FromTheRegisterAndItsCopies) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> registers;  // folder, company name
        std::vector<std::string> held;                               // folders held elsewhere
        ClientFlags expected;
    };
    const Case cases[] = {
        {"no register", {}, {}, {}},
        {"register of BIL", {{"BIL", "SOLMARINO"}}, {}, {false, true, false}},
        {"without BIL the other copies are not looked at", {{"STK", "KRIX"}}, {}, {}},
        {"BIL held, STK missing, ARC read",
         {{"BIL", "BRENATO"}, {"ARC", "KRIX"}, {"APY", "SOLMARINO"}},
         {"BIL"},
         {false, false, true}},
        {"BIL and STK held, APY read after a missing ARC",
         {{"BIL", "BRENATO"}, {"STK", "BRENATO"}, {"APY", "SOLMARINO"}},
         {"BIL", "STK"},
         {false, true, false}},
        {"the last copy, BNK", {{"BIL", "X"}, {"BNK", "KRIX"}}, {"BIL"}, {false, false, true}},
        {"every copy held", {{"BIL", "KRIX"}, {"STK", "KRIX"}}, {"BIL", "STK"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        for (const auto& [folder, name] : c.registers)
            writeCompanyRegister(inst.dir() / folder / "CADEMP.DBF", {{name}});
        std::vector<std::unique_ptr<Holder>> holders;
        for (const auto& folder : c.held)
            holders.push_back(std::make_unique<Holder>(inst.dir() / folder / "CADEMP.DBF"));

        EXPECT_EQ(readClientFlags(inst.ctx()), c.expected);
        EXPECT_TRUE(inst.ctx().db.aliases().empty()) << "the register stays open";
        EXPECT_TRUE(inst.ui.calls.empty());
    }
}

TEST(ClientFlags, NameOfTheFirstRecordNotDeleted) {
    struct Case {
        const char* what;
        std::vector<CompanyRecord> records;
        ClientFlags expected;
    };
    const Case cases[] = {
        {"first record", {{"KRIX"}, {"SOLMARINO"}}, {false, false, true}},
        {"deleted first record passed over", {{"KRIX", true}, {"SOLMARINO"}}, {false, true, false}},
        {"empty register: a blank name", {}, {}},
        {"only deleted records", {{"KRIX", true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        writeCompanyRegister(inst.dir() / "BIL" / "CADEMP.DBF", c.records);
        EXPECT_EQ(readClientFlags(inst.ctx()), c.expected);
    }
}

TEST(ClientFlags, DamagedRegisterGoesToTheErrorDialog) {
    Installation inst;
    inst.touch("BIL/CADEMP.DBF", "this is not a table");
    inst.ui.errorAnswers = {rt::Ui::ErrorChoice::Default, rt::Ui::ErrorChoice::Default};
    EXPECT_EQ(readClientFlags(inst.ctx()), ClientFlags{});
    EXPECT_FALSE(inst.ui.callsOf("error").empty());
    EXPECT_TRUE(inst.ctx().db.aliases().empty());
}

TEST(ClientFlags, DamagedRegisterQuitEndsTheProgram) {
    Installation inst;
    inst.touch("BIL/CADEMP.DBF", "this is not a table");
    inst.ui.errorAnswers = {rt::Ui::ErrorChoice::Quit};
    EXPECT_THROW(readClientFlags(inst.ctx()), rt::ProgramExit);
}

TEST(ClientFlags, RegisterWithoutTheNameFieldGoesToTheErrorDialog) {
    Installation inst;
    writeCompanyRegister(inst.dir() / "BIL" / "CADEMP.DBF", {{"KRIX"}}, "RAZAO");
    inst.ui.errorAnswers = {rt::Ui::ErrorChoice::Default};
    EXPECT_EQ(readClientFlags(inst.ctx()), ClientFlags{});
    ASSERT_EQ(inst.ui.callsOf("error").size(), 1u);
    EXPECT_TRUE(inst.ctx().db.aliases().empty());
}

}  // namespace
}  // namespace launcher_test

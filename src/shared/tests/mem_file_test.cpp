#include "shared/mem_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/system.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/mem_vars.h"
#include "platform/runtime/network_error.h"
#include "support/fake_ui.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using rt::Date;
using rt::MemVars;
using rt::Number;
using Choice = rt::Ui::ErrorChoice;

// Drive C: is a temporary folder; the installation directory C:\SISTEMA is the current one.
class MemFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        drive_ = fs::temp_directory_path() / ("mem_file_" + std::to_string(::getpid()));
        fs::remove_all(drive_);
        install_ = drive_ / "SISTEMA";
        fs::create_directories(install_);
        fs::current_path(install_);
        os::DriveTable drives;
        drives.add(os::Drive{'C', drive_.string(), false});
        system_ = std::make_unique<os::System>(drives, netErr_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(drive_);
    }

    shared::MemFileDeps deps() { return {vars, errors, *system_}; }

    std::string bytesOf(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeFile(const fs::path& p, const std::string& bytes) const {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::vector<std::string> filesHere() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(install_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A 32-byte header as the layout gives it.
    static std::string header(const std::string& name, unsigned char type, unsigned char length,
                              unsigned char decimals) {
        std::string h(32, '\0');
        h.replace(0, name.size(), name);
        h[11] = char(type);
        h[16] = char(length);
        h[17] = char(decimals);
        return h;
    }

    fs::path old_, drive_, install_;
    rt::NetworkError netErr_;
    std::unique_ptr<os::System> system_;
    testing_support::FakeUi ui;
    rt::ErrorHandler errors{ui};
    MemVars vars;
};

TEST_F(MemFileTest, WorkedExampleText) {
    vars.setPublic("CDIRBKP", "ABC"s);
    vars.setPublic("OTHER", true);
    shared::MEMSAVE(deps(), "DIRBKP.MEM", "cdirbkp");
    const std::string expected =
        "CDIRBKP\0\0\0\0\xC3\0\0\0\0\x04\0"s + std::string(14, '\0') + "ABC\0\x1A"s;
    ASSERT_EQ(expected.size(), 37u);
    EXPECT_EQ(bytesOf(install_ / "DIRBKP.MEM"), expected);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(MemFileTest, WorkedExampleNumberAndExtensionRule) {
    vars.setPublic("NTIPMIDIA", Number::whole(2));
    shared::MEMSAVE(deps(), "TipMidia", "NTIPMIDIA");
    const std::string expected =
        "NTIPMIDIA\0\0\xCE\0\0\0\0\x0A\0"s + std::string(14, '\0') + "\0\0\0\0\0\0\0\x40\x1A"s;
    ASSERT_EQ(expected.size(), 41u);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"TipMidia.mem"});
    EXPECT_EQ(bytesOf(install_ / "TipMidia.mem"), expected);
    // The presence tests name it in capitals.
    EXPECT_TRUE(system_->fileExists("TipMidia.MEM"));
    // Writing again under another spelling replaces the same file.
    vars.assign("NTIPMIDIA", Number::whole(3));
    shared::MEMSAVE(deps(), "TIPMIDIA.MEM", "NTIPMIDIA");
    EXPECT_EQ(filesHere(), std::vector<std::string>{"TipMidia.mem"});
    EXPECT_EQ(bytesOf(install_ / "TipMidia.mem")[39], '\x40');
    EXPECT_EQ(bytesOf(install_ / "TipMidia.mem")[38], '\x08');  // 3.0 = 40 08 00 ...
}

TEST_F(MemFileTest, ValueEncodings) {
    struct Case {
        const char* what;
        rt::MemValue value;
        std::string header16to17;  // length and decimals bytes
        std::string body;
    };
    const Case cases[] = {
        {"empty text", ""s, "\x01\x00"s, "\0"s},
        {"date 1 January 2000", Date::fromYmd(2000, 1, 1), "\x01\x00"s,
         "\x00\x00\x00\x80\x2C\xB4\x42\x41"s},
        {"empty date", Date(), "\x01\x00"s, std::string(8, '\0')},
        {"true", true, "\x01\x00"s, "\x01"s},
        {"false", false, "\x01\x00"s, "\x00"s},
        {"number 3.25 width 5, 2 decimals", Number{3.25, 5, 2}, "\x08\x02"s,
         "\x00\x00\x00\x00\x00\x00\x0A\x40"s},
        {"wide whole number", Number::whole(-1e10), "\x14\x00"s,
         "\x00\x00\x00\x20\x5F\xA0\x02\xC2"s},
        {"date and time", rt::DateTime{2451545.5}, "\x01\x00"s,
         "\x00\x00\x00\xC0\x2C\xB4\x42\x41"s},
    };
    for (const auto& c : cases) {
        MemVars fresh;
        fresh.setPublic("V", c.value);
        shared::MEMSAVE({fresh, errors, *system_}, "V", "V");
        const std::string bytes = bytesOf(install_ / "V.mem");
        ASSERT_EQ(bytes.size(), 32 + c.body.size() + 1) << c.what;
        EXPECT_EQ(bytes.substr(16, 2), c.header16to17) << c.what;
        EXPECT_EQ(bytes.substr(32, c.body.size()), c.body) << c.what;
        EXPECT_EQ(bytes.back(), '\x1A') << c.what;
    }
}

TEST_F(MemFileTest, EveryVariableInByteOrderSimpleTypesOnly) {
    vars.setPublic("ZLAST", true);
    vars.setPublic("A_B", "x"s);
    vars.setPublic("AB", "y"s);
    vars.setPublic("OWINDOW", rt::NoValue{});
    vars.setPublic("CTOOLONG", std::string(32767, 'a'));
    vars.setPublic("CLONGEST", std::string(32766, 'b'));
    MemVars::Frame op(vars);
    vars.setPrivate("zlast", false);  // hides the public one
    shared::MEMSAVE(deps(), "DUMP", "*");
    const std::string bytes = bytesOf(install_ / "DUMP.mem");
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (size_t pos = 0; pos + 32 <= bytes.size();) {
        names.push_back(bytes.substr(pos, bytes.find('\0', pos) - pos));
        const size_t count =
            size_t(uint8_t(bytes[pos + 16])) + 256 * size_t(uint8_t(bytes[pos + 17]));
        const size_t size = bytes[pos + 11] == '\xC3' ? count : 1;
        values.push_back(bytes.substr(pos + 32, size));
        pos += 32 + size;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AB", "A_B", "CLONGEST", "ZLAST"}));
    EXPECT_EQ(values[2].size(), 32767u);
    EXPECT_EQ(bytes.substr(bytes.find("CLONGEST") + 16, 2), "\xFF\x7F"s);
    EXPECT_EQ(values[3], "\0"s);  // the private value
    EXPECT_EQ(bytes.back(), '\x1A');
}

TEST_F(MemFileTest, MaskNamingNothingWritesOnlyTheEndByte) {
    vars.setPublic("OWINDOW", rt::NoValue{});
    for (const char* mask : {"NOSUCHVAR", "OWINDOW", "OWIN"}) {
        shared::MEMSAVE(deps(), "EMPTY", mask);
        EXPECT_EQ(bytesOf(install_ / "EMPTY.mem"), "\x1A") << mask;
    }
    const auto before = vars.visible().size();
    EXPECT_TRUE(shared::MEMRESTORE(deps(), "EMPTY"));
    EXPECT_EQ(vars.visible().size(), before);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(MemFileTest, LongNameIsCutWhenWrittenAndReadBackUnderTheCutName) {
    vars.setPublic("NSCREENWIDTH", Number::whole(1024));
    shared::MEMSAVE(deps(), "VELMORA", "*");
    EXPECT_EQ(bytesOf(install_ / "VELMORA.mem").substr(0, 11), "NSCREENWID\0"s);
    MemVars::Frame op(vars);
    EXPECT_TRUE(shared::MEMRESTORE(deps(), "VELMORA.MEM"));
    ASSERT_TRUE(vars.exists("NSCREENWID"));
    EXPECT_EQ(std::get<Number>(*vars.get("NSCREENWID")).value, 1024);
}

TEST_F(MemFileTest, RoundTripKeepsValuesWidthsAndDecimals) {
    vars.setPublic("CTEXT", "Per\xEDodo \0x"s);
    vars.setPublic("NVAL", Number{-12.5, 7, 3});
    vars.setPublic("DDAY", Date::fromYmd(2024, 2, 29));
    vars.setPublic("DNONE", Date());
    vars.setPublic("LYES", true);
    vars.setPublic("TSTAMP", rt::DateTime{2451545.25});
    shared::MEMSAVE(deps(), "ALL", "*");
    MemVars back;
    EXPECT_TRUE(shared::MEMRESTORE({back, errors, *system_}, "ALL"));
    EXPECT_EQ(back.text("CTEXT"), "Per\xEDodo \0x"s);
    const auto n = std::get<Number>(*back.get("NVAL"));
    EXPECT_EQ(n.value, -12.5);
    EXPECT_EQ(n.width, 7);
    EXPECT_EQ(n.decimals, 3);
    EXPECT_EQ(std::get<Date>(*back.get("DDAY")), Date::fromYmd(2024, 2, 29));
    EXPECT_TRUE(std::get<Date>(*back.get("DNONE")).empty());
    EXPECT_TRUE(back.logical("LYES"));
    EXPECT_EQ(std::get<rt::DateTime>(*back.get("TSTAMP")).value, 2451545.25);
}

TEST_F(MemFileTest, ReadingRules) {
    // Hand-written: a logical byte of 7, a date with a fraction, a lower-case name.
    writeFile(install_ / "HAND.MEM",
              header("LFLAG", 0xCC, 1, 0) + "\x07"s + header("ddia", 0xC4, 1, 0) +
                  "\x00\x00\x00\xC0\x2C\xB4\x42\x41"s + header("NSHORTW", 0xCE, 4, 2) +
                  "\x00\x00\x00\x00\x00\x00\xF0\x3F"s + "\x1A\x1A junk shorter than a header");
    EXPECT_TRUE(shared::MEMRESTORE(deps(), "hand"s + ".mem"));
    EXPECT_TRUE(vars.logical("LFLAG"));
    EXPECT_EQ(std::get<Date>(*vars.get("DDIA")), Date::fromYmd(2000, 1, 1));
    const auto n = std::get<Number>(*vars.get("NSHORTW"));
    EXPECT_EQ(n.value, 1.0);
    EXPECT_EQ(n.width, 1);
    EXPECT_EQ(n.decimals, 2);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(MemFileTest, RestoreReachesVisibleVariableOrCreatesPrivate) {
    vars.setPublic("CDIRBKP", ""s);
    vars.setPublic("NTIPMIDIA", rt::NoValue{});
    MemVars source;
    source.setPublic("CDIRBKP", "C:\\COPIAS"s);
    source.setPublic("NTIPMIDIA", Number::whole(4));
    shared::MEMSAVE({source, errors, *system_}, "DIRBKP", "CDIRBKP");
    shared::MEMSAVE({source, errors, *system_}, "TipMidia", "NTIPMIDIA");

    MemVars fresh;
    fresh.setPublic("CDIRBKP", ""s);
    {
        MemVars::Frame backup(fresh);
        EXPECT_TRUE(shared::MEMRESTORE({fresh, errors, *system_}, "DIRBKP.MEM"));
    }
    EXPECT_EQ(fresh.text("CDIRBKP"), "C:\\COPIAS");  // the public took it
    {
        MemVars::Frame transfer(fresh);
        EXPECT_TRUE(shared::MEMRESTORE({fresh, errors, *system_}, "TipMidia.MEM"));
        EXPECT_EQ(std::get<Number>(*fresh.get("NTIPMIDIA")).value, 4);
    }
    EXPECT_FALSE(fresh.exists("NTIPMIDIA"));  // private to the operation that read it
}

TEST_F(MemFileTest, DamagedFileKeepsEarlierValuesAndIsReported) {
    // A value cut short can only be the last record; a bad type stops before later ones.
    struct Case {
        const char* what;
        std::string damaged;
        bool more;  // a good record follows the damaged one
    };
    const Case cases[] = {
        {"text shorter than announced", header("CB", 0xC3, 10, 0) + "abc\0\x1A"s, false},
        {"long text shorter than announced", header("CB", 0xC3, 0, 1) + std::string(254, 'x'),
         false},
        {"number cut", header("NB", 0xCE, 10, 0) + "\0\0\0\x1A"s, false},
        {"logical missing", header("LB", 0xCC, 1, 0), false},
        {"cut inside a header", header("LB", 0xCC, 1, 0).substr(0, 20), false},
        {"cut after a name's first byte", "L"s, false},
        {"type byte with high bit clear", header("LB", 'L', 1, 0) + "\x01"s, true},
        {"unknown type", header("XB", 'X' + 128, 1, 0) + "\x01"s, true},
        {"date not a day", header("DB", 0xC4, 1, 0) + "\x00\x00\x00\x00\x00\x00\xF0\x7F"s, true},
        {"no name", header("", 0xCC, 1, 0) + "\x01"s, true},
    };
    for (const auto& c : cases) {
        MemVars fresh;
        fresh.setPublic("LA", false);
        fresh.setPublic("AFTER", "unchanged"s);
        writeFile(install_ / "BAD.MEM",
                  header("LA", 0xCC, 1, 0) + "\x01"s + c.damaged +
                      (c.more ? header("AFTER", 0xC3, 2, 0) + "x\0\x1A"s : ""s));
        ui.calls.clear();
        ui.errorAnswers = {Choice::Default};
        EXPECT_FALSE(shared::MEMRESTORE({fresh, errors, *system_}, "BAD")) << c.what;
        EXPECT_TRUE(fresh.logical("LA")) << c.what;
        EXPECT_EQ(fresh.text("AFTER"), "unchanged") << c.what;
        ASSERT_EQ(ui.callsOf("error").size(), 1u) << c.what;
        const auto& e = ui.callsOf("error")[0].error;
        EXPECT_EQ(e.genCode, rt::gencode::kCorruption) << c.what;
        EXPECT_EQ(e.fileName, "BAD.mem") << c.what;  // ".mem" appended to the name given
        EXPECT_TRUE(e.canDefault);
        EXPECT_FALSE(e.canRetry);
    }
    EXPECT_TRUE(fs::exists(install_ / "Error.log"));
}

TEST_F(MemFileTest, CreateErrorRetryAndDefault) {
    vars.setPublic("CDIRBKP", "ABC"s);
    // A folder that does not exist: the file cannot be created.
    ui.errorAnswers = {Choice::Retry, Choice::Default};
    shared::MEMSAVE(deps(), "NOFOLDER\\DIRBKP", "CDIRBKP");
    auto errs = ui.callsOf("error");
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].error.genCode, 2006);
    EXPECT_EQ(errs[0].error.description, "Create error");
    EXPECT_EQ(errs[0].error.fileName, "NOFOLDER\\DIRBKP.mem");
    EXPECT_TRUE(errs[0].error.canRetry && errs[0].error.canDefault);
    EXPECT_FALSE(fs::exists(install_ / "NOFOLDER"));

    // A drive letter not in the table is a create error too, not a crash.
    ui.calls.clear();
    ui.errorAnswers = {Choice::Default};
    shared::MEMSAVE(deps(), "Q:\\DIRBKP", "CDIRBKP");
    EXPECT_EQ(ui.callsOf("error").size(), 1u);
}

TEST_F(MemFileTest, RetryAfterTheCauseIsGoneWritesTheFile) {
    // The handler's Retry runs after the user made room; here the folder appears meanwhile.
    struct Fixing : rt::ErrorHandler {
        using rt::ErrorHandler::ErrorHandler;
        fs::path folder;
        rt::ErrorAction raise(const rt::Error& e) override {
            rt::ErrorHandler::raise(e);
            fs::create_directory(folder);
            return rt::ErrorAction::Retry;
        }
    } fixing(ui);
    fixing.folder = install_ / "LATER";
    ui.errorAnswers = {Choice::Retry};
    vars.setPublic("LA", true);
    shared::MEMSAVE({vars, fixing, *system_}, "LATER\\A", "LA");
    EXPECT_EQ(bytesOf(install_ / "LATER" / "A.mem").size(), 34u);
}

TEST_F(MemFileTest, FailedWriteLeavesTheOldFileWholeAndNoLeftovers) {
    // The name is held by a folder: the new file can be written but not put in its place.
    fs::create_directory(install_ / "DIRBKP.MEM");
    writeFile(install_ / "DIRBKP.MEM" / "inside", "keep");
    vars.setPublic("CDIRBKP", "ABC"s);
    ui.errorAnswers = {Choice::Default};
    shared::MEMSAVE(deps(), "DIRBKP", "CDIRBKP");
    EXPECT_EQ(ui.callsOf("error").size(), 1u);
    EXPECT_EQ(filesHere(), (std::vector<std::string>{"DIRBKP.MEM", "Error.log"}));
    EXPECT_EQ(bytesOf(install_ / "DIRBKP.MEM" / "inside"), "keep");

    // A shorter file replaces a longer one whole.
    vars.setPublic("CDIRBKP", std::string(100, 'z'));
    shared::MEMSAVE(deps(), "OTHER", "CDIRBKP");
    vars.setPublic("CDIRBKP", "A"s);
    shared::MEMSAVE(deps(), "OTHER", "CDIRBKP");
    EXPECT_EQ(bytesOf(install_ / "OTHER.mem").size(), 35u);
}

TEST_F(MemFileTest, OpenErrorRetryThenDefaultLeavesVariables) {
    vars.setPublic("CDIRBKP", "before"s);
    ui.errorAnswers = {Choice::Retry, Choice::Default};
    EXPECT_FALSE(shared::MEMRESTORE(deps(), "MISSING"));
    auto errs = ui.callsOf("error");
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].error.genCode, 2005);
    EXPECT_EQ(errs[0].error.description, "Open error");
    EXPECT_EQ(errs[0].error.fileName, "MISSING.mem");
    EXPECT_EQ(vars.text("CDIRBKP"), "before");

    ui.errorAnswers = {Choice::Quit};
    EXPECT_THROW(shared::MEMRESTORE(deps(), "MISSING"), rt::ProgramExit);
}

}  // namespace

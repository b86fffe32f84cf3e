// Damaged tables and memo files: each gives a clear error naming the file through the error
// handler (Default: nothing opened, or the value left out), never a crash or a read outside
// the file.
#include <gtest/gtest.h>

#include <functional>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;
using dbf_test::writeFile;

void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
void put32be(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

class DamagedFiles : public DbfTest {
  protected:
    // A good table GOOD.DBF (NOME C10, OBS M) of three records with memos; returns its bytes.
    std::string goodTable() {
        db_->create("C:\\GOOD.DBF", {{"NOME", 'C', 10, 0}, {"OBS", 'M', 10, 0}});
        dbf::Table* t = db_->use("C:\\GOOD.DBF", "", true);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(t->appendBlank());
            t->replace("NOME", "R" + std::to_string(i));
            t->replaceMemo("OBS", std::string(100, char('a' + i)));
        }
        db_->closeAll();
        return readFile(root_ / "GOOD.DBF");
    }
};

TEST_F(DamagedFiles, TableHeadersThatCannotBeRead) {
    const std::string good = goodTable();
    const size_t headerLen = 32 + 2 * 32 + 1;
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* says;
    };
    const Case cases[] = {
        {"empty file", [](std::string& s) { s.clear(); }, "shorter than 32"},
        {"short header", [](std::string& s) { s.resize(20); }, "shorter than 32"},
        {"header length too small", [](std::string& s) { put16(s, 8, 40); }, "too small"},
        {"header length past the end", [](std::string& s) { put16(s, 8, 60000); },
         "header length past the end of the file"},
        // The records counted fit after the descriptors, not after the header length given.
        {"header length into the records", [&](std::string& s) { put16(s, 8, headerLen + 33); },
         "header length 130 runs into the records"},
        {"record length not the fields'", [](std::string& s) { put16(s, 10, 30); },
         "does not match"},
        {"record length zero", [](std::string& s) { put16(s, 10, 0); }, "record length"},
        {"record count past the end", [](std::string& s) { put32(s, 4, 4); },
         "past the end of the file"},
        {"huge record count", [](std::string& s) { put32(s, 4, 0xFFFFFFFF); },
         "past the end of the file"},
        {"field of length zero", [](std::string& s) { s[32 + 16] = 0; }, "length 0"},
        {"no fields", [&](std::string& s) { s[32] = 0x0D; }, "without fields"},
        {"descriptor cut by the header length",
         [&](std::string& s) {
             s[headerLen - 1] = 'X';
             put16(s, 8, uint16_t(headerLen - 10));
         },
         "cut short"},
        {"nameless field", [](std::string& s) { s[32] = 0; }, "without a name"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        writeFile(root_ / "BAD.DBF", bytes);
        writeFile(root_ / "BAD.FPT", readFile(root_ / "GOOD.FPT"));
        ui_.calls.clear();
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        EXPECT_EQ(db_->use("C:\\BAD.DBF"), nullptr) << c.name;
        auto errs = ui_.callsOf("error");
        ASSERT_EQ(errs.size(), 1u) << c.name;
        EXPECT_EQ(errs[0].error.fileName, "C:\\BAD.DBF") << c.name;
        EXPECT_NE(errs[0].error.operation.find(c.says), std::string::npos)
            << c.name << ": " << errs[0].error.operation;
        EXPECT_FALSE(db_->netErr()) << c.name;
        EXPECT_TRUE(db_->aliases().empty()) << c.name;
    }
    // The report names the file as the dialog did, never by its place on this host.
    const std::string log = readFile(root_ / "Error.log");
    EXPECT_NE(log.find("   File name: C:\\BAD.DBF\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(root_.string()), std::string::npos) << log;
}

TEST_F(DamagedFiles, AMissingFileIsAnOpenErrorWithRetry) {
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Retry);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_EQ(db_->use("C:\\NADA.DBF"), nullptr);
    auto errs = ui_.callsOf("error");
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].error.genCode, rt::gencode::kOpen);
    EXPECT_TRUE(errs[0].error.canRetry);
}

TEST_F(DamagedFiles, MemoFilesThatCannotBeRead) {
    const std::string table = goodTable();
    const std::string memo = readFile(root_ / "GOOD.FPT");
    const size_t firstRecord = 32 + 2 * 32 + 1;
    struct Case {
        const char* name;
        std::function<void(std::string& dbfBytes, std::string& fptBytes)> damage;
        const char* says;
    };
    auto pointer = [&](std::string& d, const char* ten) { d.replace(firstRecord + 11, 10, ten); };
    const Case cases[] = {
        {"block past the end", [&](std::string& d, std::string&) { pointer(d, "    999999"); },
         "past the end"},
        {"block inside the header", [&](std::string& d, std::string&) { pointer(d, "         1"); },
         "inside the header"},
        {"length past the end",
         [&](std::string&, std::string& f) { put32be(f, 512 + 4, 0x7FFFFFFF); },
         "longer than the file"},
    };
    for (const Case& c : cases) {
        std::string d = table, f = memo;
        c.damage(d, f);
        writeFile(root_ / "BAD.DBF", d);
        writeFile(root_ / "BAD.FPT", f);
        ui_.calls.clear();
        dbf::Table* t = db_->use("C:\\BAD.DBF");
        ASSERT_NE(t, nullptr) << c.name;
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        EXPECT_EQ(t->memo("OBS"), "") << c.name;
        auto errs = ui_.callsOf("error");
        ASSERT_EQ(errs.size(), 1u) << c.name;
        EXPECT_EQ(errs[0].error.fileName, "C:\\BAD.FPT") << c.name;
        EXPECT_NE(errs[0].error.operation.find(c.says), std::string::npos)
            << c.name << ": " << errs[0].error.operation;
        // the other records' memos are still read
        t->goTo(2);
        EXPECT_EQ(t->memo("OBS"), std::string(100, 'b')) << c.name;
        // a copy meets the same memo, under a file lock too: the same error
        ASSERT_TRUE(t->lockFile());
        ui_.calls.clear();
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        t->copyTo("C:\\OUT.DBF");
        errs = ui_.callsOf("error");
        ASSERT_EQ(errs.size(), 1u) << c.name;
        EXPECT_EQ(errs[0].error.fileName, "C:\\BAD.FPT") << c.name;
        EXPECT_NE(errs[0].error.operation.find(c.says), std::string::npos)
            << c.name << ": " << errs[0].error.operation;
        db_->closeAll();
    }
}

TEST_F(DamagedFiles, MemoFileHeadersThatCannotBeRead) {
    const std::string table = goodTable();
    const std::string memo = readFile(root_ / "GOOD.FPT");
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* says;
    };
    const Case cases[] = {
        {"short memo header", [](std::string& f) { f.resize(100); }, "shorter than 512"},
        {"block size zero", [](std::string& f) { f[6] = f[7] = 0; }, "block size 0"},
    };
    for (const Case& c : cases) {
        std::string f = memo;
        c.damage(f);
        writeFile(root_ / "BAD.DBF", table);
        writeFile(root_ / "BAD.FPT", f);
        ui_.calls.clear();
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        EXPECT_EQ(db_->use("C:\\BAD.DBF"), nullptr) << c.name;
        auto errs = ui_.callsOf("error");
        ASSERT_EQ(errs.size(), 1u) << c.name;
        EXPECT_EQ(errs[0].error.fileName, "C:\\BAD.FPT") << c.name;
        EXPECT_NE(errs[0].error.operation.find(c.says), std::string::npos) << c.name;
    }
    // A table whose memo file is missing does not open.
    std::filesystem::remove(root_ / "BAD.FPT");
    ui_.calls.clear();
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_EQ(db_->use("C:\\BAD.DBF"), nullptr);
    ASSERT_EQ(ui_.callsOf("error").size(), 1u);
    EXPECT_EQ(ui_.callsOf("error")[0].error.fileName, "C:\\BAD.FPT");
}

TEST_F(DamagedFiles, AnIndexEntryBeyondTheTableIsAnErrorNamingTheIndexOncePerWalk) {
    db_->create("C:\\T.DBF", {{"K", 'C', 4, 0}});
    dbf::Table* t = db_->use("C:\\T.DBF", "", true);
    for (const char* k : {"D", "C", "B", "A"}) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("K", k);
    }
    dbf::IndexSpec spec;
    spec.keyExpression = "K";
    spec.keyType = 'C';
    spec.keyLength = 4;
    spec.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("K")); };
    t->createIndex("C:\\T.CDX", spec);
    db_->closeAll();
    // The table loses its last two records behind the index's back.
    std::string bytes = readFile(root_ / "T.DBF");
    put32(bytes, 4, 2);
    writeFile(root_ / "T.DBF", bytes);
    t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    t->setOrder(1);
    // One report for the walk, whose Default passes over the entries of missing records.
    auto walk = [&](bool forward) {
        std::string keys;
        if (forward)
            for (t->goTop(); !t->eof(); t->skip()) keys += t->str("K")[0];
        else
            for (t->goBottom(); !t->bof(); t->skip(-1)) keys += t->str("K")[0];
        return keys;
    };
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_EQ(walk(true), "CD");
    auto errs = ui_.callsOf("error");
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].error.description, "Corruption detected");
    EXPECT_EQ(errs[0].error.fileName, "C:\\T.CDX");
    EXPECT_NE(errs[0].error.operation.find("record 4"), std::string::npos);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_EQ(walk(false), "DC");
    EXPECT_EQ(ui_.callsOf("error").size(), 2u);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_FALSE(t->seek(std::string("B")));
    EXPECT_EQ(ui_.callsOf("error").size(), 3u);
    // A copy is one operation: one report, the records present copied.
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    t->copyToText("C:\\T.TXT");
    EXPECT_EQ(ui_.callsOf("error").size(), 4u);
    EXPECT_EQ(readFile(root_ / "T.TXT"), "C   \r\nD   \r\n\x1A");
}

TEST_F(DamagedFiles, AWalkPassesOverMoreMissingRecordsInARowThanItStepsAhead) {
    // Record 1 first in key order, then the 2,000 records the table will lose, then the rest.
    db_->create("C:\\T.DBF", {{"K", 'C', 6, 0}});
    dbf::Table* t = db_->use("C:\\T.DBF", "", true);
    for (int r = 1; r <= 3000; ++r) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("K", r == 1 ? std::string("A") : (r > 1000 ? "B" : "C") + std::to_string(r));
    }
    dbf::IndexSpec spec;
    spec.keyExpression = "K";
    spec.keyLength = 6;
    spec.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("K")); };
    t->createIndex("C:\\T.CDX", spec);
    db_->closeAll();
    std::string bytes = readFile(root_ / "T.DBF");
    put32(bytes, 4, 1000);
    writeFile(root_ / "T.DBF", bytes);
    t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    t->setOrder(1);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    int forward = 0;
    for (t->goTop(); !t->eof(); t->skip()) ++forward;
    EXPECT_EQ(forward, 1000);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    int backward = 0;
    for (t->goBottom(); !t->bof(); t->skip(-1)) ++backward;
    EXPECT_EQ(backward, 1000);
    EXPECT_EQ(ui_.callsOf("error").size(), 2u);
}

}  // namespace

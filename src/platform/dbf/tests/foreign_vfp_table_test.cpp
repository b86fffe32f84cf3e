// Visual FoxPro and FoxPro 2 tables composed byte by byte as those programs lay them out: the
// 263-byte backlink inside the header, field flags, the null-flags field, binary memo pointers
// (M, G, W of width 4) beside ten-digit ones, I B Y T V fields, FPT memos of 64- and 1-byte
// blocks. The engine and Debian's dbfread must read the same values.
#include <gtest/gtest.h>

#include <cstring>

#include "dbf_fixture.h"
#include "foreign_files.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;
using dbf_test::writeFile;

using namespace foreign;

const std::vector<Fld> kVfpFields = {
    {"NOME", 'C', 10, 0, 0},         {"QTD", 'I', 4, 0, 0},      {"PRECO", 'B', 8, 2, 0},
    {"VALOR", 'Y', 8, 4, 0},         {"QUANDO", 'T', 8, 0, 0},   {"OBS", 'M', 4, 0, 0},
    {"FOTO", 'G', 4, 0, 0},          {"DADOS", 'W', 4, 0, 0x04}, {"APELIDO", 'V', 10, 0, 0x02},
    {"_NullFlags", '0', 1, 0, 0x05},
};

std::string i32(int32_t v) {
    std::string s(4, '\0');
    le32(s, 0, uint32_t(v));
    return s;
}
std::string f64(double d) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &d, 8);
    return s;
}
std::string i64(int64_t v) {
    return i32(int32_t(uint64_t(v) & 0xFFFFFFFF)) + i32(int32_t(uint64_t(v) >> 32));
}

const std::string kLong(150, 'x');  // three 64-byte blocks with its head

// Three records; the second is deleted. Memos: OBS of record 1 fills one block exactly (8 + 56
// bytes), OBS of record 3 spans three, W of record 3 is a memo of length 0.
std::string vfpRecords() {
    std::string r1 = " " + std::string("Ana       ") + i32(42) + f64(3.25) + i64(123456) +
                     i32(2460370) + i32(13 * 3600 * 1000) + i32(8) + i32(9) + i32(0) +
                     std::string("Aninha\0\0\0\x06", 10) + std::string(1, '\0');
    std::string r2 = "*" + std::string("Bia       ") + i32(1) + f64(1) + i64(10000) + i64(0) +
                     i32(0) + i32(0) + i32(0) + std::string(10, ' ') + std::string(1, '\0');
    std::string r3 = " " + std::string("Caio      ") + i32(-7) + f64(-0.5) + i64(-15000) + i64(0) +
                     i32(10) + i32(0) + i32(13) + std::string(10, ' ') + std::string(1, '\0');
    return r1 + r2 + r3;
}

std::vector<Memo> vfpMemos() {
    return {{8, 1, std::string(56, 'a')},
            {9, 0, std::string("\x89PNG\r\n\x1A\n", 8)},
            {10, 1, kLong},
            {13, 0, ""}};
}

class ForeignVfpTable : public DbfTest {};

TEST_F(ForeignVfpTable, EveryTypeReadsAsTheProgramThatWroteItMeantIt) {
    struct Case {
        uint8_t version;
        bool endMark;
    } cases[] = {{0x30, true}, {0x31, false}, {0x32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        db_->closeAll();
        std::string dbf = header(c.version, kVfpFields, 3, 0x02) + vfpRecords();
        if (c.endMark) dbf += '\x1A';
        writeFile(root_ / "VFP.DBF", dbf);
        writeFile(root_ / "VFP.FPT", fpt(64, vfpMemos()));
        dbf::Table* t = db_->use("C:\\VFP.DBF", "", true);
        ASSERT_NE(t, nullptr) << ::testing::PrintToString(errorLines());
        EXPECT_EQ(t->recCount(), 3u);
        ASSERT_EQ(t->fields().size(), kVfpFields.size());
        EXPECT_EQ(t->fields()[2].type, 'B');
        EXPECT_EQ(t->fields()[8].length, 10);

        t->goTop();
        EXPECT_EQ(t->str("NOME"), "Ana       ");
        EXPECT_EQ(t->num("QTD"), 42);
        EXPECT_EQ(t->num("PRECO"), 3.25);
        EXPECT_EQ(t->num("VALOR"), 12.3456);
        EXPECT_EQ(t->date("QUANDO"), rt::Date::fromYmd(2024, 2, 29));
        EXPECT_EQ(t->memo("OBS"), std::string(56, 'a'));
        EXPECT_EQ(t->memo("FOTO"), std::string("\x89PNG\r\n\x1A\n", 8));
        EXPECT_EQ(t->memo("DADOS"), "");
        EXPECT_EQ(t->str("APELIDO").size(), 10u);
        t->skip(1);  // the deleted record is passed over
        EXPECT_EQ(t->recNo(), 3u);
        EXPECT_EQ(t->num("QTD"), -7);
        EXPECT_EQ(t->num("PRECO"), -0.5);
        EXPECT_EQ(t->num("VALOR"), -1.5);
        EXPECT_EQ(t->memo("OBS"), kLong);
        EXPECT_EQ(t->memo("FOTO"), "");
        EXPECT_EQ(t->memo("DADOS"), "");
        t->skip(1);
        EXPECT_TRUE(t->eof());
        t->goTo(2);
        EXPECT_TRUE(t->deleted());
        EXPECT_EQ(t->num("VALOR"), 1);
        EXPECT_TRUE(t->date("QUANDO").empty());
        EXPECT_TRUE(errorLines().empty()) << ::testing::PrintToString(errorLines());
    }
}

// dbfread knows no W field: it is read as the binary memo it is.
const char* kDbfreadScript = R"(
import dbfread, dbfread.field_parser as fp
class P(fp.FieldParser):
    def parseW(self, field, data):
        return self.parseM(field, data)
t = dbfread.DBF('%s', parserclass=P, load=True, ignore_missing_memofile=False)
for r in t.records:
    print(r['NOME'].strip(), r['QTD'], r['PRECO'], r['VALOR'], r['QUANDO'],
          len(r['OBS'] or ''), bytes(r['FOTO'] or b'')[:4], len(r['DADOS'] or b''))
)";

std::string dbfreadOf(const std::filesystem::path& p) {
    std::string script = kDbfreadScript;
    script.replace(script.find("%s"), 2, p.string());
    return dbf_test::python(script);
}

TEST_F(ForeignVfpTable, CopiesKeepEveryMemoAndTheIndependentReaderAgrees) {
    writeFile(root_ / "VFP.DBF", header(0x30, kVfpFields, 3, 0x02) + vfpRecords() + "\x1A");
    writeFile(root_ / "VFP.FPT", fpt(64, vfpMemos()));
    const std::string expected =
        "Ana 42 3.25 12.3456 2024-02-29 13:00:00 56 b'\\x89PNG' 0\n"
        "Caio -7 -0.5 -1.5 None 150 b'' 0\n";
    // The source as FoxPro wrote it: dbfread skips the deleted record.
    EXPECT_EQ(dbfreadOf(root_ / "VFP.DBF"), expected);
    const std::string withBlob = expected.substr(0, expected.size() - 2) + "3\n";

    dbf::Table* t = db_->use("C:\\VFP.DBF", "", true);
    ASSERT_NE(t, nullptr);
    t->goTo(3);
    t->replaceMemo("DADOS", std::string("\x01\x00\x02", 3));  // the blob written here
    t->copyTo("C:\\COPIA");
    t->goTop();
    t->copyToText("C:\\COPIA.TXT");
    db_->closeAll();
    EXPECT_EQ(dbfreadOf(root_ / "VFP.DBF"), withBlob);
    EXPECT_EQ(dbfreadOf(root_ / "COPIA.dbf"), withBlob);
    // The copy keeps the version, the code page and the backlink area of the header.
    const std::string source = readFile(root_ / "VFP.DBF"), copy = readFile(root_ / "COPIA.dbf");
    const size_t headerLength = 32 + kVfpFields.size() * 32 + 1 + 263;
    ASSERT_GT(copy.size(), headerLength);
    EXPECT_EQ(copy.substr(8, 4), source.substr(8, 4));
    EXPECT_EQ(copy[0], '\x30');
    EXPECT_EQ(copy[29], '\x03');
    EXPECT_EQ(copy.substr(32, headerLength - 32), source.substr(32, headerLength - 32));

    dbf::Table* c = db_->use("C:\\COPIA.DBF", "", true);
    ASSERT_NE(c, nullptr) << ::testing::PrintToString(errorLines());
    ASSERT_EQ(c->recCount(), 2u);
    c->goTop();
    EXPECT_EQ(c->memo("OBS"), std::string(56, 'a'));
    EXPECT_EQ(c->memo("FOTO"), std::string("\x89PNG\r\n\x1A\n", 8));
    c->goBottom();
    EXPECT_EQ(c->memo("OBS"), kLong);
    EXPECT_EQ(c->memo("DADOS"), std::string("\x01\x00\x02", 3));

    // Memo pointers and the null flags take no place in the text copy; the other fields keep
    // their bytes and widths.
    const std::string text = readFile(root_ / "COPIA.TXT");
    const size_t line = 10 + 4 + 8 + 8 + 8 + 10 + 2;
    ASSERT_EQ(text.size(), 2 * line + 1);
    EXPECT_EQ(text.substr(0, 10), "Ana       ");
    EXPECT_EQ(text.substr(10, 4), i32(42));
    EXPECT_EQ(text.substr(38, 10), std::string("Aninha\0\0\0\x06", 10));
    EXPECT_EQ(text.substr(line - 2, 2), "\r\n");
    EXPECT_EQ(text.back(), '\x1A');
}

// FoxPro 2 tables keep ten ASCII digits in M; FPT files may use blocks of 1 byte.
TEST_F(ForeignVfpTable, TenDigitMemoPointersWithBlocksOf64AndOf1Byte) {
    const std::vector<Fld> fields = {{"COD", 'C', 3, 0, 0}, {"TEXTO", 'M', 10, 0, 0}};
    for (uint32_t blockSize : {64u, 1u}) {
        SCOPED_TRACE(blockSize);
        db_->closeAll();
        const uint32_t first = 512 / blockSize;
        const std::string exact(blockSize == 64 ? 56 : 5, 'e');  // one block exactly (64)
        const std::string spans(blockSize == 64 ? 200 : 20, 's');
        const uint32_t second = first + uint32_t((8 + exact.size() + blockSize - 1) / blockSize);
        const uint32_t third = second + uint32_t((8 + spans.size() + blockSize - 1) / blockSize);
        auto digits = [](uint32_t b, bool left) {
            std::string s = std::to_string(b);
            std::string pad(10 - s.size(), ' ');
            return left ? s + pad : pad + s;
        };
        std::string dbf = header(0xF5, fields, 4, 0);
        dbf += " 001" + digits(first, false);
        dbf += " 002" + digits(second, true);
        dbf += " 003" + digits(third, false);
        dbf += " 004" + std::string(10, ' ');
        dbf += "\x1A";
        writeFile(root_ / "F2.DBF", dbf);
        writeFile(root_ / "F2.FPT",
                  fpt(blockSize, {{first, 1, exact}, {second, 1, spans}, {third, 1, ""}}));
        dbf::Table* t = db_->use("C:\\F2.DBF", "", true);
        ASSERT_NE(t, nullptr) << ::testing::PrintToString(errorLines());
        const std::string expect[] = {exact, spans, "", ""};
        int i = 0;
        for (t->goTop(); !t->eof(); t->skip(1)) EXPECT_EQ(t->memo("TEXTO"), expect[i++]);
        EXPECT_EQ(i, 4);

        // A memo written now goes after the last one, in the file's own block size.
        t->goBottom();
        t->replaceMemo("TEXTO", "novo");
        t->flush();
        db_->closeAll();
        std::string after = readFile(root_ / "F2.FPT");
        EXPECT_EQ(uint8_t(after[7]), blockSize & 0xFF);
        std::string out = dbf_test::python(
            "import dbfread\n"
            "for r in dbfread.DBF('" +
            (root_ / "F2.DBF").string() +
            "'):\n"
            "    print(len(r['TEXTO'] or ''), (r['TEXTO'] or '')[:4])\n");
        EXPECT_EQ(out, std::to_string(exact.size()) + " " + exact.substr(0, 4) + "\n" +
                           std::to_string(spans.size()) + " " + spans.substr(0, 4) +
                           "\n0 \n4 novo\n");
    }
}

// The header's record count rules: fewer than the file holds reads that many; more is an
// error, not records read from past the end.
TEST_F(ForeignVfpTable, HeaderRecordCountAgainstTheFileSize) {
    std::string records = vfpRecords();
    writeFile(root_ / "VFP.FPT", fpt(64, vfpMemos()));
    writeFile(root_ / "VFP.DBF", header(0x30, kVfpFields, 2, 0x02) + records);
    dbf::Table* t = db_->use("C:\\VFP.DBF", "", true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recCount(), 2u);
    t->goTo(2);
    EXPECT_TRUE(t->deleted());
    t->goTo(3);
    EXPECT_TRUE(t->eof());
    t->goTop();
    t->skip(1);
    EXPECT_TRUE(t->eof());
    db_->closeAll();

    writeFile(root_ / "VFP.DBF", header(0x30, kVfpFields, 4, 0x02) + records + "\x1A");
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_EQ(db_->use("C:\\VFP.DBF", "", true), nullptr);
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("past the end of the file"), std::string::npos)
        << errorLines()[0];
}

}  // namespace

namespace {

// Another writer altogether: python3-dbf makes its Visual FoxPro tables with 128-byte memo
// blocks, without the table's memo flag and without the end byte.
TEST_F(ForeignVfpTable, TableWrittenByPythonDbfReadsTheSame) {
    if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dbf not installed";
    const std::string out = dbf_test::python(
        "import dbf, datetime\n"
        "t = dbf.Table('" +
        (root_ / "py.dbf").string() +
        "', 'nome C(10); qtd I; preco B; valor Y; quando T; obs M; foto G',"
        " dbf_type='vfp', codepage='cp1252')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(('Ana', 42, 3.25, 12.25, datetime.datetime(2024, 2, 29, 13, 0, 0),"
        " 'x' * 150, b'\\x89PNG'))\n"
        "t.append(('Bia', -7, -0.5, -1.5, None, '', b''))\n"
        "t.close()\n");
    ASSERT_EQ(out, "");
    dbf::Table* t = db_->use("C:\\PY.DBF", "", true);
    ASSERT_NE(t, nullptr) << ::testing::PrintToString(errorLines());
    ASSERT_EQ(t->recCount(), 2u);
    t->goTop();
    EXPECT_EQ(t->str("NOME"), "Ana       ");
    EXPECT_EQ(t->num("QTD"), 42);
    EXPECT_EQ(t->num("PRECO"), 3.25);
    EXPECT_EQ(t->num("VALOR"), 12.25);  // that writer truncates ten-thousandths of a float
    EXPECT_EQ(t->date("QUANDO"), rt::Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(t->memo("OBS"), std::string(150, 'x'));
    EXPECT_EQ(t->memo("FOTO"), "\x89PNG");
    t->skip(1);
    EXPECT_EQ(t->num("QTD"), -7);
    EXPECT_EQ(t->num("PRECO"), -0.5);
    EXPECT_EQ(t->num("VALOR"), -1.5);
    EXPECT_TRUE(t->date("QUANDO").empty());
    EXPECT_EQ(t->memo("OBS"), "");
    EXPECT_EQ(t->memo("FOTO"), "");
    t->skip(1);
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(errorLines().empty()) << ::testing::PrintToString(errorLines());
}

}  // namespace

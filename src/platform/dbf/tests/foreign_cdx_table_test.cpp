// A Visual FoxPro table with its structural compound index composed byte by byte as FoxPro
// lays it out: the tag directory (a compact index of tag names pointing at tag headers by byte
// offset), tags created out of alphabetical order, a two-level character tag, numeric and date
// keys in their 8-byte order-preserving form written out here as bytes, a descending tag and a
// FOR tag. Everything is read through the work areas, as the module programs' files would be.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cdx_test_support.h"
#include "dbf_fixture.h"
#include "foreign_files.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;
using dbf_test::writeFile;

std::string hex(const char* h) {
    std::string out;
    for (size_t i = 0; h[i] && h[i + 1]; i += 2)
        out += char(std::strtoul(std::string(h + i, 2).c_str(), nullptr, 16));
    return out;
}

// Full keys in stored order become leaf entries: the bytes shared with the previous key and
// the trailing fill (blanks for text, zero bytes for numbers and dates) are left out.
std::vector<cdxtest::RawLeafEntry> compress(
    const std::vector<std::pair<std::string, uint32_t>>& keys, char fill) {
    std::vector<cdxtest::RawLeafEntry> out;
    std::string prev;
    for (const auto& [key, recno] : keys) {
        int trail = 0;
        while (trail < int(key.size()) && key[key.size() - 1 - size_t(trail)] == fill) ++trail;
        const int keep = int(key.size()) - trail;
        int dup = 0;
        while (!prev.empty() && dup < keep && prev[size_t(dup)] == key[size_t(dup)]) ++dup;
        out.push_back({recno, dup, trail, key.substr(size_t(dup), size_t(keep - dup))});
        prev = key;
    }
    return out;
}

std::string name8(const char* s) {
    return cdxtest::padded(s, 8);
}

// Records: 1 MARIA 150.00 2023-05-10 T, 2 ANA -20.50 2024-02-29 F, 3 JOSE 0.00 (no date) T,
// 4 BETO 1000.00 2022-12-31 T, 5 ANA 75.25 2024-01-01 T.
const std::vector<foreign::Fld> kFields = {{"NOME", 'C', 8, 0, 0},
                                           {"VALOR", 'N', 8, 2, 0},
                                           {"DATA", 'D', 8, 0, 0},
                                           {"ATIVO", 'L', 1, 0, 0}};

std::string table() {
    std::string d = foreign::header(0x30, kFields, 5, 0x01);
    d += " MARIA     150.0020230510T";
    d += " ANA       -20.5020240229F";
    d += " JOSE        0.00        T";
    d += " BETO     1000.0020221231T";
    d += " ANA        75.2520240101T";
    return d + "\x1A";
}

const std::string kMinus20_5 = hex("3fcb7fffffffffff"), kZero = hex("8000000000000000"),
                  k75_25 = hex("c052d00000000000"), k150 = hex("c062c00000000000"),
                  k1000 = hex("c08f400000000000");
const std::string kD20221231 = hex("c142c49480000000"), kD20230510 = hex("c142c4d580000000"),
                  kD20240101 = hex("c142c54b80000000"), kD20240229 = hex("c142c56900000000");

// Tag headers in creation order NOME, VALOR, DATA, NOMED, ATIVOS; the directory lists them
// alphabetically with their header offsets as record numbers.
std::string index() {
    using namespace cdxtest;
    Composer c;
    c.place(0, tagHeader(1024, 10, 0x60, ""));
    c.place(1024, leafPage(3, -1, -1,
                           compress({{padded("ATIVOS", 10), 5632},
                                     {padded("DATA", 10), 3584},
                                     {padded("NOME", 10), 1536},
                                     {padded("NOMED", 10), 4608},
                                     {padded("VALOR", 10), 2560}},
                                    ' ')));
    c.place(1536, tagHeader(6656, 8, 0x60, "NOME"));
    c.place(2560, tagHeader(7168, 8, 0x60, "VALOR"));
    c.place(3584, tagHeader(7680, 8, 0x60, "DATA"));
    c.place(4608, tagHeader(8192, 8, 0x60, "NOME", "", true));
    c.place(5632, tagHeader(8704, 8, 0x60 | 0x08, "NOME", "ATIVO"));
    // NOME: a root interior page over two leaves; each entry holds the last key of its child.
    c.place(6656, interiorPage(1, -1, -1, {{name8("BETO"), 4, 9216}, {name8("MARIA"), 1, 9728}}));
    c.place(9216,
            leafPage(2, -1, 9728,
                     compress({{name8("ANA"), 2}, {name8("ANA"), 5}, {name8("BETO"), 4}}, ' ')));
    c.place(9728, leafPage(2, 9216, -1, compress({{name8("JOSE"), 3}, {name8("MARIA"), 1}}, ' ')));
    c.place(7168,
            leafPage(
                3, -1, -1,
                compress({{kMinus20_5, 2}, {kZero, 3}, {k75_25, 5}, {k150, 1}, {k1000, 4}}, '\0')));
    c.place(
        7680,
        leafPage(
            3, -1, -1,
            compress(
                {{kZero, 3}, {kD20221231, 4}, {kD20230510, 1}, {kD20240101, 5}, {kD20240229, 2}},
                '\0')));
    // The descending tag holds its keys in ascending order, as every tag does.
    c.place(8192, leafPage(3, -1, -1,
                           compress({{name8("ANA"), 2},
                                     {name8("ANA"), 5},
                                     {name8("BETO"), 4},
                                     {name8("JOSE"), 3},
                                     {name8("MARIA"), 1}},
                                    ' ')));
    c.place(
        8704,
        leafPage(
            3, -1, -1,
            compress(
                {{name8("ANA"), 5}, {name8("BETO"), 4}, {name8("JOSE"), 3}, {name8("MARIA"), 1}},
                ' '),
            12, 6, 6, 3));
    return c.bytes();
}

class ForeignCdxTable : public DbfTest {
  protected:
    dbf::Table* open() {
        writeFile(root_ / "CLI.DBF", table());
        writeFile(root_ / "CLI.CDX", index());
        dbf::Table* t = db_->use("C:\\CLI.DBF", "", true);
        EXPECT_NE(t, nullptr) << ::testing::PrintToString(errorLines());
        return t;
    }
    static std::vector<uint32_t> walk(dbf::Table& t) {
        std::vector<uint32_t> out;
        for (t.goTop(); !t.eof(); t.skip(1)) out.push_back(t.recNo());
        return out;
    }
    static std::vector<uint32_t> walkBack(dbf::Table& t) {
        std::vector<uint32_t> out;
        for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) out.push_back(t.recNo());
        return out;
    }
};

using Recnos = std::vector<uint32_t>;
const Recnos kOrders[] = {
    {2, 5, 4, 3, 1},  // NOME
    {2, 3, 5, 1, 4},  // VALOR
    {3, 4, 1, 5, 2},  // DATA
    {1, 3, 4, 5, 2},  // NOMED, descending: equal keys too come from the other end
    {5, 4, 3, 1},     // ATIVOS, FOR ATIVO
};

TEST_F(ForeignCdxTable, EveryOrderWalksBothWaysInCreationOrder) {
    dbf::Table* t = open();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->orderCount(), 5);
    EXPECT_EQ(t->order(), 0);  // the structural index opens without a controlling tag
    for (int o = 1; o <= 5; ++o) {
        SCOPED_TRACE(o);
        t->setOrder(o);
        EXPECT_EQ(walk(*t), kOrders[o - 1]);
        Recnos back(kOrders[o - 1].rbegin(), kOrders[o - 1].rend());
        EXPECT_EQ(walkBack(*t), back);
    }
    t->setOrder(0);
    EXPECT_EQ(walk(*t), (Recnos{1, 2, 3, 4, 5}));
    EXPECT_TRUE(errorLines().empty()) << ::testing::PrintToString(errorLines());
}

TEST_F(ForeignCdxTable, SeeksExactAndPartialInEachKeyType) {
    dbf::Table* t = open();
    ASSERT_NE(t, nullptr);
    struct Case {
        int order;
        dbf::KeyValue key;
        bool found;
        uint32_t recno;  // 0: at the end
    } cases[] = {
        {1, std::string("ANA"), true, 2},
        {1, std::string("JO"), true, 3},
        {1, std::string("MARIA   "), true, 1},
        {1, std::string("CARLOS"), false, 0},
        {1, std::string("ZE"), false, 0},
        {2, 75.25, true, 5},
        {2, -20.5, true, 2},
        {2, 0.0, true, 3},
        {2, 76.0, false, 0},
        {3, rt::Date::fromYmd(2022, 12, 31), true, 4},
        {3, rt::Date(), true, 3},
        {3, rt::Date::fromYmd(2024, 2, 29), true, 2},
        {4, std::string("JOSE"), true, 3},
        {4, std::string("ANA"), true, 5},
        {5, std::string("ANA"), true, 5},
        {5, std::string("B"), true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " case " << (&c - cases));
        t->setOrder(c.order);
        EXPECT_EQ(t->seek(c.key), c.found);
        EXPECT_EQ(t->found(), c.found);
        if (c.recno)
            EXPECT_EQ(t->recNo(), c.recno);
        else
            EXPECT_TRUE(t->eof());  // a missed seek leaves the table at the end
    }
}

TEST_F(ForeignCdxTable, CopiesFollowTheControllingOrder) {
    dbf::Table* t = open();
    ASSERT_NE(t, nullptr);
    t->setOrder(3);
    t->copyTo("C:\\PORDATA");
    t->setOrder(4);
    t->copyToText("C:\\NOMES.TXT");
    db_->closeAll();

    dbf::Table* c = db_->use("C:\\PORDATA.DBF", "", true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->orderCount(), 0);
    std::vector<std::string> names;
    for (c->goTop(); !c->eof(); c->skip(1)) names.push_back(c->str("NOME"));
    EXPECT_EQ(names, (std::vector<std::string>{name8("JOSE"), name8("BETO"), name8("MARIA"),
                                               name8("ANA"), name8("ANA")}));
    const std::string text = readFile(root_ / "NOMES.TXT");
    ASSERT_EQ(text.size(), 5 * 27u + 1);
    EXPECT_EQ(text.substr(0, 27), "MARIA     150.0020230510T\r\n");
    EXPECT_EQ(text.substr(4 * 27, 27), "ANA       -20.5020240229F\r\n");
}

// XBase::Index walks each tag in its stored order: the same records as ours, the descending
// tag from the other end.
TEST_F(ForeignCdxTable, PerlReaderWalksTheSameTags) {
    if (std::system("/usr/bin/perl -MXBase::Index -e1 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "libdbd-xbase-perl not installed";
    writeFile(root_ / "CLI.CDX", index());
    struct Tag {
        const char* name;
        const char* type;
        Recnos expect;
    } tags[] = {{"NOME", "C", kOrders[0]},
                {"VALOR", "N", kOrders[1]},
                {"DATA", "N", kOrders[2]},
                {"NOMED", "C", Recnos(kOrders[3].rbegin(), kOrders[3].rend())},
                {"ATIVOS", "C", kOrders[4]}};
    for (const Tag& tag : tags) {
        std::string out = dbf_test::perl("use XBase::Index; my $i = XBase::Index->new('" +
                                         (root_ / "CLI.CDX").string() + "', tag => '" + tag.name +
                                         "', type => '" + tag.type +
                                         "') or die XBase::Index->errstr; $i->prepare_select; "
                                         "while (my ($k, $r) = $i->fetch) { print \"$r\\n\" }\n");
        Recnos got;
        for (size_t at = 0; at < out.size();) {
            size_t nl = out.find('\n', at);
            if (nl == std::string::npos) break;
            got.push_back(uint32_t(std::strtoul(out.substr(at, nl - at).c_str(), nullptr, 10)));
            at = nl + 1;
        }
        EXPECT_EQ(got, tag.expect) << tag.name << ": " << out;
    }
}

}  // namespace

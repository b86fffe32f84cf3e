// Files laid out byte by byte, for shapes the engine's writer never produces: three-level
// trees, every leaf bit layout, duplicate counts reaching into trailing blanks, descending,
// FOR and unique tags, numeric and date keys, tags created out of alphabetical order.
#include <gtest/gtest.h>

#include <cmath>

#include "cdx_test_support.h"
#include "platform/dbf/index_file.h"

using namespace cdxtest;

namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

Entries walk(dbf::IndexOrder& o) {
    Entries out;
    for (bool ok = o.first(); ok; ok = o.next()) out.emplace_back(std::string(o.key()), o.recno());
    return out;
}

Entries walkBack(dbf::IndexOrder& o) {
    Entries out;
    for (bool ok = o.last(); ok; ok = o.prev()) out.emplace_back(std::string(o.key()), o.recno());
    return out;
}

constexpr uint8_t kDirOptions = 0xE0;
constexpr uint8_t kTagOptions = 0x60;

// One tag NOME (key length 6) in three levels; each leaf uses another bit layout.
Composer threeLevels() {
    Composer c;
    c.place(0, tagHeader(1024, 10, kDirOptions, ""));
    c.place(1024, leafPage(3, -1, -1, {{1536, 0, 6, "NOME"}}));
    c.place(1536, tagHeader(2560, 6, kTagOptions, "NOME"));
    c.place(2560, interiorPage(1, -1, -1, {{"ABD   ", 1, 3072}, {"ZZZZZZ", 4000000001u, 3584}}));
    c.place(3072, interiorPage(0, -1, 3584, {{"ABC   ", 9, 4096}, {"ABD   ", 1, 4608}}));
    c.place(3584, interiorPage(0, 3072, -1, {{"BA    ", 4, 5120}, {"ZZZZZZ", 4000000001u, 5632}}));
    // "AB  X " shares four bytes with "AB    ": two of them are that key's trailing blanks.
    c.place(4096,
            leafPage(2, -1, 4608, {{5, 0, 4, "AB"}, {2, 4, 1, "X"}, {9, 2, 3, "C"}}, 16, 4, 4, 3));
    c.place(4608, leafPage(2, 4096, 5120, {{70000, 0, 3, "ABC"}, {70001, 3, 3, ""}, {1, 2, 3, "D"}},
                           24, 4, 4, 4));
    c.place(5120, leafPage(2, 4608, 5632, {{3, 0, 5, "B"}, {4, 1, 4, "A"}}, 12, 6, 6, 3));
    c.place(5632, leafPage(2, 5120, -1, {{4000000000u, 0, 0, "ZZZZZZ"}, {4000000001u, 6, 0, ""}},
                           32, 8, 8, 6));
    return c;
}

const Entries kThreeLevelEntries = {
    {"AB    ", 5}, {"AB  X ", 2}, {"ABC   ", 9}, {"ABC   ", 70000},       {"ABC   ", 70001},
    {"ABD   ", 1}, {"B     ", 3}, {"BA    ", 4}, {"ZZZZZZ", 4000000000u}, {"ZZZZZZ", 4000000001u}};

std::string numKey(double v) {
    return dbf::encodeKey(v, 'N', 8);
}

// A stored 8-byte key without its trailing zero bytes, as FoxPro compresses binary keys.
RawLeafEntry binaryEntry(uint32_t recno, const std::string& key, const std::string& prev) {
    int trail = 0;
    while (trail < 8 && key[size_t(7 - trail)] == '\0') ++trail;
    int dup = 0;
    while (!prev.empty() && dup < 8 - trail && prev[size_t(dup)] == key[size_t(dup)]) ++dup;
    return {recno, dup, trail, key.substr(size_t(dup), size_t(8 - dup - trail))};
}

// Four tags whose headers lie in creation order ZULU, ALPHA, VALOR, DATA while the directory
// lists them alphabetically.
Composer fourTags() {
    Composer c;
    c.place(0, tagHeader(1024, 10, kDirOptions, ""));
    c.place(1024, leafPage(3, -1, -1,
                           {{2560, 0, 5, "ALPHA"},
                            {4608, 0, 6, "DATA"},
                            {3584, 0, 5, "VALOR"},
                            {1536, 0, 6, "ZULU"}}));
    c.place(1536, tagHeader(5632, 4, kTagOptions | 0x08, "UPPER(NOME)", "VALOR>0", true));
    c.place(2560, tagHeader(6144, 3, kTagOptions | 0x01, "COD"));
    c.place(3584, tagHeader(6656, 8, kTagOptions, "VALOR"));
    c.place(4608, tagHeader(7168, 8, kTagOptions, "CADCLI->DATA"));
    c.place(5632, leafPage(3, -1, -1,
                           {{1, 0, 0, "AAAA"}, {2, 0, 0, "BBBB"}, {3, 4, 0, ""}, {4, 0, 2, "CC"}}));
    c.place(6144, leafPage(3, -1, -1, {{7, 0, 2, "X"}, {8, 0, 2, "Y"}}));
    std::vector<RawLeafEntry> nums;
    std::string prev;
    uint32_t rec = 1;
    for (double v : {-2.5, 0.0, 1.0, 100.0}) {
        const std::string k = numKey(v);
        nums.push_back(binaryEntry(rec++, k, prev));
        prev = k;
    }
    c.place(6656, leafPage(3, -1, -1, nums));
    const std::string blank = dbf::encodeKey(rt::Date(), 'D', 8);
    const std::string day = dbf::encodeKey(rt::Date::fromYmd(2024, 2, 29), 'D', 8);
    c.place(7168, leafPage(3, -1, -1, {binaryEntry(2, blank, ""), binaryEntry(1, day, blank)}));
    return c;
}

}  // namespace

TEST(CdxComposed, ThreeLevelsWithEveryLeafLayoutWalkBothWays) {
    TempDir dir;
    RecordingErrors errors;
    threeLevels().save(dir.file("cdx_three_levels.cdx"));
    auto f = dbf::openCdx(dir.file("cdx_three_levels.cdx"), false, errors);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->orderCount(), 1);
    auto& o = f->order(0);
    EXPECT_EQ(o.info().name, "NOME");
    EXPECT_EQ(o.info().keyType, 'C');
    EXPECT_EQ(walk(o), kThreeLevelEntries);
    Entries back = walkBack(o);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, kThreeLevelEntries);
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxComposed, SeeksWithExactAndPartialKeys) {
    TempDir dir;
    RecordingErrors errors;
    threeLevels().save(dir.file("t.cdx"));
    auto f = dbf::openCdx(dir.file("t.cdx"), false, errors);
    ASSERT_TRUE(f);
    auto& o = f->order(0);
    struct SeekCase {
        std::string key;
        bool found;
        bool end;
        uint32_t recno;
    };
    const std::vector<SeekCase> cases = {
        {"", true, false, 5},
        {"AB", true, false, 5},
        {"AB  X", true, false, 2},
        {"AB ", true, false, 5},  // trailing blank of the seek key is part of the prefix
        {"ABC", true, false, 9},  // first of equal keys in record order
        {"ABC   ", true, false, 9},
        {"ABCA", false, false, 1},  // lands on the next key
        {"ABE", false, false, 3},   // next key lies in the other subtree
        {"C", false, false, 4000000000u},
        {"ZZZZZZZZ", true, false, 4000000000u},  // cut to the key length
        {"ZZZZZZ\x01", true, false, 4000000000u},
        {"\xFF", false, true, 0},  // past every key: at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(o.seek(c.key), c.found) << c.key;
        EXPECT_EQ(o.atEnd(), c.end) << c.key;
        if (!c.end) {
            EXPECT_EQ(o.recno(), c.recno) << c.key;
        }
    }
    EXPECT_TRUE(o.find("ABC", 70000));
    EXPECT_EQ(o.recno(), 70000u);
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.recno(), 70001u);
    EXPECT_FALSE(o.find("ABC", 8));
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxComposed, TagsComeInCreationOrderWithTheirOptions) {
    TempDir dir;
    RecordingErrors errors;
    fourTags().save(dir.file("cdx_tags_out_of_order.cdx"));
    auto f = dbf::openCdx(dir.file("cdx_tags_out_of_order.cdx"), false, errors);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->orderCount(), 4);
    struct Expect {
        const char* name;
        const char* key;
        const char* forExpr;
        char type;
        int length;
        bool descending;
        bool unique;
    };
    const Expect expect[] = {{"ZULU", "UPPER(NOME)", "VALOR>0", 'C', 4, true, false},
                             {"ALPHA", "COD", "", 'C', 3, false, true},
                             {"VALOR", "VALOR", "", 'N', 8, false, false},
                             {"DATA", "CADCLI->DATA", "", 'D', 8, false, false}};
    for (int i = 0; i < 4; ++i) {
        const dbf::TagInfo& t = f->order(i).info();
        EXPECT_EQ(t.name, expect[i].name);
        EXPECT_EQ(t.keyExpression, expect[i].key);
        EXPECT_EQ(t.forExpression, expect[i].forExpr);
        EXPECT_EQ(t.keyType, expect[i].type) << t.name;
        EXPECT_EQ(t.keyLength, expect[i].length);
        EXPECT_EQ(t.descending, expect[i].descending);
        EXPECT_EQ(t.unique, expect[i].unique);
    }
    // The descending tag walks from the highest key; equal keys come from the other end too.
    EXPECT_EQ(walk(f->order(0)), (Entries{{"CC  ", 4}, {"BBBB", 3}, {"BBBB", 2}, {"AAAA", 1}}));
    EXPECT_EQ(walk(f->order(1)), (Entries{{"X  ", 7}, {"Y  ", 8}}));
    std::vector<double> values;
    for (auto& [k, r] : walk(f->order(2))) values.push_back(dbf::decodeNumericKey(k));
    EXPECT_EQ(values, (std::vector<double>{-2.5, 0.0, 1.0, 100.0}));
    Entries dates = walk(f->order(3));
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dbf::decodeNumericKey(dates[0].first), 0.0);
    EXPECT_EQ(dbf::decodeNumericKey(dates[1].first),
              double(rt::Date::fromYmd(2024, 2, 29).julian()));
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxComposed, DescendingSeekFindsTheFirstEntryNotAboveTheKey) {
    TempDir dir;
    RecordingErrors errors;
    fourTags().save(dir.file("t.cdx"));
    auto f = dbf::openCdx(dir.file("t.cdx"), false, errors);
    ASSERT_TRUE(f);
    auto& o = f->order(0);
    struct SeekCase {
        std::string key;
        bool found;
        bool end;
        uint32_t recno;
    };
    for (const SeekCase& c : std::vector<SeekCase>{{"BB", true, false, 3},
                                                   {"BZ", false, false, 3},
                                                   {"A", true, false, 1},
                                                   {"D", false, false, 4},
                                                   {"0", false, true, 0}}) {
        EXPECT_EQ(o.seek(c.key), c.found) << c.key;
        EXPECT_EQ(o.atEnd(), c.end) << c.key;
        if (!c.end) {
            EXPECT_EQ(o.recno(), c.recno) << c.key;
        }
    }
    // Numbers and dates seek by their encoded form.
    auto& v = f->order(2);
    EXPECT_TRUE(v.seek(dbf::encodeKey(1.0, 'N', 8)));
    EXPECT_EQ(v.recno(), 3u);
    EXPECT_FALSE(v.seek(dbf::encodeKey(0.5, 'N', 8)));
    EXPECT_EQ(v.recno(), 3u);
    auto& d = f->order(3);
    EXPECT_TRUE(d.seek(dbf::encodeKey(rt::Date::fromYmd(2024, 2, 29), 'D', 8)));
    EXPECT_EQ(d.recno(), 1u);
}

TEST(CdxKeys, NumericEncodingKeepsTheOrderOfTheNumbers) {
    const std::vector<double> ordered = {-1e300, -123.45, -1.0, -1e-300,     0.0,  1e-300,
                                         0.5,    1.0,     2.0,  99999999.99, 1e300};
    for (size_t i = 0; i < ordered.size(); ++i) {
        const std::string k = dbf::encodeKey(ordered[i], 'N', 8);
        ASSERT_EQ(k.size(), 8u);
        EXPECT_EQ(dbf::decodeNumericKey(k), ordered[i]);
        if (i > 0) {
            EXPECT_LT(dbf::encodeKey(ordered[i - 1], 'N', 8), k) << ordered[i];
        }
    }
    EXPECT_EQ(dbf::encodeKey(-0.0, 'N', 8), dbf::encodeKey(0.0, 'N', 8));
    // FoxPro's form of 1.0: the double 3FF0... with its sign bit set.
    EXPECT_EQ(dbf::encodeKey(1.0, 'N', 8), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
    EXPECT_EQ(dbf::encodeKey(-1.0, 'N', 8), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    EXPECT_EQ(dbf::encodeKey(std::string("AB"), 'C', 5), "AB   ");
    EXPECT_EQ(dbf::encodeKey(std::string("ABCDEF"), 'C', 4), "ABCD");
    EXPECT_EQ(dbf::encodeKey(true, 'L', 1), "T");
    EXPECT_EQ(dbf::encodeKey(false, 'L', 1), "F");
    EXPECT_EQ(dbf::encodeKey(rt::Date::fromJulian(2451545), 'D', 8),
              dbf::encodeKey(2451545.0, 'N', 8));
}

TEST(CdxKeys, KeyTypeOfAnExpression) {
    const std::vector<dbf::FieldDef> fields = {
        {"CODIGO", 'C', 10, 0}, {"VALOR", 'N', 12, 2}, {"DATA", 'D', 8, 0}, {"ATIVO", 'L', 1, 0}};
    EXPECT_EQ(dbf::keyTypeOfExpression("CODIGO", 10, fields), 'C');
    EXPECT_EQ(dbf::keyTypeOfExpression("valor", 8, fields), 'N');
    EXPECT_EQ(dbf::keyTypeOfExpression("CADCLI->DATA", 8, fields), 'D');
    EXPECT_EQ(dbf::keyTypeOfExpression("ATIVO", 1, fields), 'L');
    EXPECT_EQ(dbf::keyTypeOfExpression("DTOS(DATA)", 8, fields), 'C');
    EXPECT_EQ(dbf::keyTypeOfExpression("STR(VALOR,12,2)+CODIGO", 22, fields), 'C');
    EXPECT_EQ(dbf::keyTypeOfExpression("OUTRO", 8, fields), '\0');
}

TEST(CdxComposed, MaintainsATreeWhoseRootLacksItsMark) {
    // Some writers leave the root mark off; the page without a parent is the root all the same.
    TempDir dir;
    RecordingErrors errors;
    Composer c = threeLevels();
    c.place(2560, interiorPage(0, -1, -1, {{"ABD   ", 1, 3072}, {"ZZZZZZ", 4000000001u, 3584}}));
    c.save(dir.file("t.cdx"));
    Entries want = kThreeLevelEntries;
    {
        auto f = dbf::openCdx(dir.file("t.cdx"), true, errors);
        ASSERT_TRUE(f);
        for (uint32_t r = 1; r <= 3000; ++r) {
            const std::string k = "M" + std::to_string(r % 97) + "    ";
            f->order(0).insert(k, r);
            want.emplace_back(k.substr(0, 6), r);
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(walk(f->order(0)), want);
    }
    auto f = dbf::openCdx(dir.file("t.cdx"), false, errors);
    ASSERT_TRUE(f);
    EXPECT_EQ(walk(f->order(0)), want);
    EXPECT_TRUE(errors.errors.empty());
}

// Writers place the expressions in the pool in more than one way, and fill the words at 504 to
// 510 differently: the key and FOR expressions are read wherever the pool and words put them.
TEST(CdxComposed, ExpressionsAreReadWhereverTheHeaderPlacesThem) {
    TempDir dir;
    RecordingErrors errors;
    struct PoolCase {
        const char* layout;
        std::string pool;
        uint16_t forStart, forLength, keyStart, keyLength;  // the words at 504, 506, 508, 510
        const char* key;
        const char* forExpr;
    };
    using namespace std::string_literals;
    const PoolCase cases[] = {
        {"key then FOR, FOR start given", "NOME\0VALOR>0\0"s, 5, 8, 0, 5, "NOME", "VALOR>0"},
        {"key then FOR, pool length at 504", "NOME\0VALOR>0\0"s, 13, 8, 0, 5, "NOME", "VALOR>0"},
        {"key then FOR, 504 and 508 left zero", "NOME\0VALOR>0\0"s, 0, 8, 0, 5, "NOME", "VALOR>0"},
        {"no FOR", "NOME\0"s, 5, 1, 0, 5, "NOME", ""},
        {"FOR first, key after it", "VALOR>0\0NOME\0"s, 0, 8, 8, 5, "NOME", "VALOR>0"},
        {"FOR apart from the key", "NOME\0\0\0\0VALOR>0\0"s, 8, 8, 0, 5, "NOME", "VALOR>0"},
        {"words pointing at nothing", "NOME\0"s, 400, 90, 0, 5, "NOME", ""},
        {"words past the pool", "NOME\0"s, 500, 40, 0, 5, "NOME", ""},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string header = tagHeader(2560, 4, kTagOptions | 0x08, "");
        header.replace(512, c.pool.size(), c.pool);
        put16(header, 504, c.forStart);
        put16(header, 506, c.forLength);
        put16(header, 508, c.keyStart);
        put16(header, 510, c.keyLength);
        Composer f;
        f.place(0, tagHeader(1024, 10, kDirOptions, ""));
        f.place(1024, leafPage(3, -1, -1, {{1536, 0, 6, "NOME"}}));
        f.place(1536, header);
        f.place(2560, leafPage(3, -1, -1, {{1, 0, 0, "ANA "}}));
        f.save(dir.file("pool.cdx"));
        auto file = dbf::openCdx(dir.file("pool.cdx"), false, errors);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->order(0).info().keyExpression, c.key);
        EXPECT_EQ(file->order(0).info().forExpression, c.forExpr);
    }
    EXPECT_TRUE(errors.errors.empty());
}

// Round trips through the engine's own writer: bulk builds walked and sought in every order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include "cdx_test_support.h"
#include "cdx_tree_check.h"
#include "platform/dbf/index_file.h"

using namespace cdxtest;

namespace {

std::vector<std::pair<std::string, uint32_t>> walk(dbf::IndexOrder& o) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (bool ok = o.first(); ok; ok = o.next()) out.emplace_back(std::string(o.key()), o.recno());
    return out;
}

std::vector<std::pair<std::string, uint32_t>> walkBack(dbf::IndexOrder& o) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (bool ok = o.last(); ok; ok = o.prev()) out.emplace_back(std::string(o.key()), o.recno());
    return out;
}

dbf::TagInfo charTag(int len, std::string name = "CODIGO") {
    dbf::TagInfo t;
    t.name = name;
    t.keyExpression = name;
    t.keyType = 'C';
    t.keyLength = len;
    return t;
}

}  // namespace

TEST(CdxBuild, LargeRandomBuildWalksInKeyThenRecordOrder) {
    TempDir dir;
    RecordingErrors errors;
    std::mt19937 rng(7);
    std::vector<dbf::KeyEntry> entries;
    for (uint32_t r = 1; r <= 20000; ++r) {
        std::string k = std::to_string(rng() % 5000);  // duplicates and trailing blanks
        entries.push_back({k, r});
    }
    auto expected = entries;
    for (auto& e : expected) e.key.resize(10, ' ');
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) {
        return a.key < b.key || (a.key == b.key && a.recno < b.recno);
    });
    auto f = dbf::buildCdx(dir.file("t.cdx"), charTag(10), entries, errors);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->orderCount(), 1);
    auto& o = f->order(0);
    auto got = walk(o);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].first, expected[i].key) << i;
        ASSERT_EQ(got[i].second, expected[i].recno) << i;
    }
    auto back = walkBack(o);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, got);
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxBuild, TagOptionsAndExpressionsReadBack) {
    TempDir dir;
    RecordingErrors errors;
    struct OptionCase {
        dbf::TagInfo tag;
        std::vector<dbf::KeyEntry> entries;
        std::vector<uint32_t> walk;
    };
    const std::vector<OptionCase> cases = {
        {{"NOMEDESC", "UPPER(NOME)", "", 'C', 6, true, false},
         {{"ANA", 1}, {"BIA", 2}, {"ANA", 3}, {"CAIO", 4}},
         {4, 2, 3, 1}},
        {{"ATIVOS", "CODIGO", "!DELETED() .AND. ATIVO", 'C', 4, false, false},
         {{"B", 9}, {"A", 8}},
         {8, 9}},
        {{"UNICO", "CODIGO", "", 'C', 4, false, true}, {{"B", 9}, {"A", 8}, {"B", 2}}, {8, 2}},
        {{"", "VALOR", "", 'N', 8, false, false},
         {{dbf::encodeKey(3.0, 'N', 8), 1}, {dbf::encodeKey(-3.0, 'N', 8), 2}},
         {2, 1}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.tag.keyExpression);
        const std::string path = dir.file("opt.cdx");
        ASSERT_TRUE(dbf::buildCdx(path, c.tag, c.entries, errors));
        auto f = dbf::openCdx(path, false, errors);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->orderCount(), 1);
        const dbf::TagInfo& t = f->order(0).info();
        EXPECT_EQ(t.name, c.tag.name.empty() ? "OPT" : c.tag.name);  // unnamed: the file's name
        EXPECT_EQ(t.keyExpression, c.tag.keyExpression);
        EXPECT_EQ(t.forExpression, c.tag.forExpression);
        EXPECT_EQ(t.keyLength, c.tag.keyLength);
        EXPECT_EQ(t.keyType, c.tag.keyType);
        EXPECT_EQ(t.descending, c.tag.descending);
        EXPECT_EQ(t.unique, c.tag.unique);
        std::vector<uint32_t> recnos;
        for (auto& [k, r] : walk(f->order(0))) recnos.push_back(r);
        EXPECT_EQ(recnos, c.walk);
    }
    EXPECT_TRUE(errors.errors.empty());
}

// The sort behind a build, on shapes that trip radix sorts: records handed over in scrambled
// order, keys sharing long prefixes, keys given shorter or longer than the key length, the
// widest key, keys nearly all blank, bytes above 0x7F, numbers of both signs, and unique tags
// whose duplicates come before the first record of their key. The file is decoded by the
// independent tree check and compared with a std::sort of the same entries.
TEST(CdxBuild, BuildsSortKeysThenRecordNumbersWhateverTheInputOrder) {
    TempDir dir;
    RecordingErrors errors;
    struct SortCase {
        const char* name;
        char type;
        int length;
        bool unique;
        size_t count;
        std::function<std::string(std::mt19937&)> key;
    };
    const std::vector<SortCase> cases = {
        {"PADDED", 'C', 10, false, 60000,
         [](std::mt19937& g) {
             char b[16];
             std::snprintf(b, sizeof b, "%010u", unsigned(g() % 30000));
             return std::string(b);
         }},
        // More entries than the sort's scratch room holds: the first passes split them in place.
        {"MANY", 'C', 12, false, 300000,
         [](std::mt19937& g) {
             char b[16];
             std::snprintf(b, sizeof b, "%08u", unsigned(g() % 200000));
             return std::string(b);
         }},
        {"SHORT", 'C', 33, false, 20000,
         [](std::mt19937& g) { return "CLIENTE " + std::string(g() % 20, 'X') + "|"; }},
        {"LONG", 'C', 5, false, 20000, [](std::mt19937& g) { return std::to_string(g()); }},
        {"WIDEST", 'C', 240, false, 3000,
         [](std::mt19937& g) { return std::string(200, 'Z') + std::to_string(g() % 500); }},
        {"BLANKS", 'C', 240, false, 20000,
         [](std::mt19937& g) { return g() % 50 ? std::string() : std::to_string(g() % 9); }},
        {"BYTES", 'C', 3, false, 20000,
         [](std::mt19937& g) {
             std::string k;
             for (size_t i = 0, n = g() % 4; i < n; ++i) k += char(g() % 3 ? 0x80 + g() % 4 : ' ');
             return k;
         }},
        {"ONEBYTE", 'C', 1, false, 5000,
         [](std::mt19937& g) { return std::string(1, char('A' + g() % 3)); }},
        {"VALOR", 'N', 8, false, 40000,
         [](std::mt19937& g) {
             return dbf::encodeKey(double(int(g() % 4001) - 2000) / 4, 'N', 8);
         }},
        {"UNICO", 'C', 6, true, 40000,
         [](std::mt19937& g) { return "K" + std::to_string(g() % 700); }},
        {"UNICOLONGO", 'C', 40, true, 40000,
         [](std::mt19937& g) { return std::string(30, 'K') + std::to_string(g() % 700); }},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(17);
        std::vector<uint32_t> recnos(c.count);
        for (size_t i = 0; i < c.count; ++i) recnos[i] = uint32_t(i + 1);
        std::shuffle(recnos.begin(), recnos.end(), rng);
        std::vector<dbf::KeyEntry> entries;
        for (uint32_t r : recnos) entries.push_back({c.key(rng), r});
        auto expected = entries;
        for (auto& e : expected) e.key.resize(size_t(c.length), c.type == 'N' ? '\0' : ' ');
        std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) {
            return a.key < b.key || (a.key == b.key && a.recno < b.recno);
        });
        if (c.unique)
            expected.erase(std::unique(expected.begin(), expected.end(),
                                       [](auto& a, auto& b) { return a.key == b.key; }),
                           expected.end());
        dbf::TagInfo tag{c.name, c.name, "", c.type, c.length, false, c.unique};
        const std::string path = dir.file(std::string(c.name) + ".cdx");
        ASSERT_TRUE(dbf::buildCdx(path, tag, entries, errors));
        TreeCheck check(path);
        check.fill_ = c.type == 'N' ? '\0' : ' ';
        ASSERT_EQ(check.check(), "");
        ASSERT_EQ(check.entries.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(check.entries[i].first, expected[i].key) << i;
            ASSERT_EQ(check.entries[i].second, expected[i].recno) << i;
        }
    }
    EXPECT_TRUE(errors.errors.empty());
}

// Round trips through the engine's own writer: bulk builds walked and sought in every order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cdx_test_support.h"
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

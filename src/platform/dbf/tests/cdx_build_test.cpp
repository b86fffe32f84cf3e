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

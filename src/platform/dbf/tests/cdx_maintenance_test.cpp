// Inserts and removals against a model: the tree must walk like the model after every batch,
// and stay a sound tree (separators, sibling chains) that other programs can go on using.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "cdx_test_support.h"
#include "cdx_tree_check.h"
#include "platform/dbf/index_file.h"

using namespace cdxtest;

namespace {

using Model = std::set<std::pair<std::string, uint32_t>>;

void expectSame(dbf::IndexOrder& o, const Model& model, const std::string& when) {
    std::vector<std::pair<std::string, uint32_t>> got;
    for (bool ok = o.first(); ok; ok = o.next()) got.emplace_back(std::string(o.key()), o.recno());
    std::vector<std::pair<std::string, uint32_t>> want(model.begin(), model.end());
    ASSERT_EQ(got.size(), want.size()) << when;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << when << " at " << i;
}

struct Case {
    const char* name;
    int keyLength;
    int initial;
    int operations;
    int keySpace;  // distinct keys drawn from
    int removePercent;
};

}  // namespace

class CdxMaintenance : public ::testing::TestWithParam<Case> {};

TEST_P(CdxMaintenance, RandomInsertsAndRemovesKeepTheTreeSound) {
    const Case c = GetParam();
    TempDir dir;
    RecordingErrors errors;
    std::mt19937 rng(11);
    auto makeKey = [&](uint32_t v) {
        std::string k = "K" + std::to_string(v);
        k.resize(size_t(c.keyLength), ' ');
        return k;
    };
    Model model;
    std::vector<dbf::KeyEntry> entries;
    uint32_t nextRec = 1;
    for (int i = 0; i < c.initial; ++i, ++nextRec) {
        const std::string k = makeKey(rng() % uint32_t(c.keySpace));
        entries.push_back({k, nextRec});
        model.insert({k, nextRec});
    }
    dbf::TagInfo tag;
    tag.name = "T";
    tag.keyExpression = "CAMPO";
    tag.keyLength = c.keyLength;
    const std::string path = dir.file("m.cdx");
    {
        auto f = dbf::buildCdx(path, tag, entries, errors);
        ASSERT_TRUE(f);
        auto& o = f->order(0);
        for (int op = 0; op < c.operations; ++op) {
            if (!model.empty() && int(rng() % 100) < c.removePercent) {
                auto it = model.begin();
                std::advance(it, long(rng() % model.size()));
                o.remove(it->first, it->second);
                model.erase(it);
            } else {
                const std::string k = makeKey(rng() % uint32_t(c.keySpace));
                o.insert(k, nextRec);
                model.insert({k, nextRec++});
            }
            if (op % 500 == 499) expectSame(o, model, "after op " + std::to_string(op));
        }
        expectSame(o, model, "at the end");
        f->flush();
    }
    ASSERT_TRUE(errors.errors.empty()) << errors.errors[0].description;
    TreeCheck check(path);
    EXPECT_EQ(check.check(), "");
    auto f = dbf::openCdx(path, false, errors);
    ASSERT_TRUE(f);
    expectSame(f->order(0), model, "reopened");
}

INSTANTIATE_TEST_SUITE_P(Shapes, CdxMaintenance,
                         ::testing::Values(Case{"grow_from_empty", 10, 0, 6000, 100000, 0},
                                           Case{"mixed_on_built_tree", 12, 5000, 6000, 3000, 45},
                                           Case{"drain_to_empty", 8, 3000, 3500, 500, 100},
                                           Case{"long_keys_two_per_interior", 240, 50, 400, 1000,
                                                30},
                                           Case{"few_keys_many_duplicates", 6, 2000, 4000, 7, 50},
                                           Case{"batches_of_long_keys", 100, 2000, 5000, 100000, 0},
                                           Case{"batches_into_one_key_run", 30, 3000, 5000, 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CdxMaintenanceAppend, AppendsInKeyOrderKeepLeavesFull) {
    // Records appended with growing keys, as the launcher's own work tables are filled.
    TempDir dir;
    RecordingErrors errors;
    dbf::TagInfo tag;
    tag.name = "SEQ";
    tag.keyExpression = "SEQ";
    tag.keyLength = 10;
    const std::string path = dir.file("seq.cdx");
    {
        auto f = dbf::buildCdx(path, tag, {}, errors);
        ASSERT_TRUE(f);
        for (uint32_t r = 1; r <= 20000; ++r) {
            char k[16];
            std::snprintf(k, sizeof k, "%010u", r);
            f->order(0).insert(k, r);
        }
        f->flush();
    }
    TreeCheck check(path);
    EXPECT_EQ(check.check(), "");
    EXPECT_EQ(check.entries.size(), 20000u);
    // Full leaves: 20000 ten-byte keys that share most leading bytes need few pages.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_LT(in.tellg(), 20000 / 60 * 512 + 16 * 512);
}

TEST(CdxMaintenanceShared, RefreshSeesWhatAnotherOpenWrote) {
    // Two opens of one file stand for the launcher and a module program sharing it.
    TempDir dir;
    RecordingErrors errors;
    dbf::TagInfo tag;
    tag.name = "COD";
    tag.keyExpression = "COD";
    tag.keyLength = 6;
    std::vector<dbf::KeyEntry> entries;
    for (uint32_t r = 1; r <= 2000; ++r) entries.push_back({std::to_string(r * 3), r});
    const std::string path = dir.file("shared.cdx");
    auto writer = dbf::buildCdx(path, tag, entries, errors);
    ASSERT_TRUE(writer);
    auto reader = dbf::openCdx(path, false, errors);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->order(0).seek("X"));  // cached now
    for (uint32_t r = 2001; r <= 4000; ++r) writer->order(0).insert("X" + std::to_string(r), r);
    writer->flush();
    reader->refresh();
    EXPECT_TRUE(reader->order(0).seek("X"));
    EXPECT_EQ(reader->order(0).recno(), 2001u);
    size_t n = 0;
    for (bool ok = reader->order(0).first(); ok; ok = reader->order(0).next()) ++n;
    EXPECT_EQ(n, 4000u);
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxMaintenanceShared, RefreshSeesAPageChangedInPlaceByAnotherProgram) {
    // Another program rewrites a leaf of the second tag where it lies and counts the change
    // only in that tag's header, far from the file's own: the file keeps its size.
    constexpr uint8_t kDir = 0xE0, kTag = 0x60;
    auto file = [](const std::string& secondKey) {
        Composer c;
        c.place(0, tagHeader(1024, 10, kDir, ""));
        c.place(1024, leafPage(3, -1, -1, {{1536, 0, 9, "A"}, {10240, 0, 9, "B"}}));
        c.place(1536, tagHeader(2560, 4, kTag, "COD"));
        c.place(2560, leafPage(3, -1, -1, {{1, 0, 2, "X1"}}));
        c.place(10240, tagHeader(11264, 4, kTag, "NOME"));
        c.place(11264, leafPage(3, -1, -1, {{1, 0, 2, "K1"}, {2, 1, 2, secondKey}}));
        return c.bytes();
    };
    TempDir dir;
    RecordingErrors errors;
    const std::string path = dir.file("far.cdx");
    std::string before = file("2");
    std::ofstream(path, std::ios::binary) << before;
    auto reader = dbf::openCdx(path, false, errors);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->orderCount(), 2);
    dbf::IndexOrder& b = reader->order(1);
    EXPECT_TRUE(b.seek("K2"));
    EXPECT_FALSE(b.seek("K3"));  // the leaf is cached now

    std::string after = file("3");
    ASSERT_EQ(after.size(), before.size());
    after[10240 + 8] = char(after[10240 + 8] + 1);  // the tag's change counter
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(after.data(), std::streamsize(after.size()));
    }
    reader->refresh();
    EXPECT_TRUE(b.seek("K3"));
    EXPECT_EQ(b.recno(), 2u);
    EXPECT_FALSE(b.seek("K2"));
    EXPECT_TRUE(reader->order(0).seek("X1"));
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxMaintenanceShared, AFileBuiltAgainTakesThePlaceOfTheOldWithItsCounterCarriedOn) {
    // Built again with as many keys: same size, same root, other keys. The new file is put in
    // the old one's place: a program that opens it then reads the new tree, and the counters
    // go on from the old file's, so that pages cached by their numbers are told apart. One that
    // held the old file open reads it, whole, until it opens the file again.
    TempDir dir;
    RecordingErrors errors;
    dbf::TagInfo tag;
    tag.name = "COD";
    tag.keyExpression = "COD";
    tag.keyLength = 6;
    auto keys = [](char prefix) {
        std::vector<dbf::KeyEntry> entries;
        for (uint32_t r = 1; r <= 3000; ++r)
            entries.push_back({prefix + std::to_string(100000 + r).substr(1), r});
        return entries;
    };
    const std::string path = dir.file("rebuilt.cdx");
    ASSERT_TRUE(dbf::buildCdx(path, tag, keys('A'), errors));
    auto counters = [&] {
        std::ifstream in(path, std::ios::binary);
        std::string head(1536 + 12, '\0');
        in.read(head.data(), std::streamsize(head.size()));
        return std::pair(get32(head, 8), get32(head, 1536 + 8));
    };
    {
        auto writer = dbf::openCdx(path, true, errors);  // a change moves the counters on
        writer->order(0).insert("A99999", 3001);
        writer->flush();
    }
    const auto before = counters();
    auto reader = dbf::openCdx(path, false, errors);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->order(0).seek("A"));
    const auto sizeBefore = std::filesystem::file_size(path);
    ASSERT_TRUE(dbf::buildCdx(path, tag, keys('B'), errors));
    ASSERT_EQ(std::filesystem::file_size(path), sizeBefore);
    EXPECT_EQ(counters(), std::pair(before.first + 1, before.second + 1));
    auto again = dbf::openCdx(path, false, errors);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->order(0).seek("A"));
    ASSERT_TRUE(again->order(0).seek("B03000"));
    EXPECT_EQ(again->order(0).recno(), 3000u);
    reader->refresh();
    EXPECT_TRUE(reader->order(0).seek("A03000"));
    EXPECT_EQ(reader->order(0).recno(), 3000u);
    EXPECT_TRUE(errors.errors.empty());
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(CdxMaintenanceUnique, AUniqueTagKeepsTheFirstRecordOfEachKey) {
    TempDir dir;
    RecordingErrors errors;
    dbf::TagInfo tag;
    tag.name = "U";
    tag.keyExpression = "COD";
    tag.keyLength = 4;
    tag.unique = true;
    auto f = dbf::buildCdx(dir.file("u.cdx"), tag, {{"B", 3}, {"A", 2}, {"B", 1}}, errors);
    ASSERT_TRUE(f);
    auto& o = f->order(0);
    Model want = {{"A   ", 2}, {"B   ", 1}};
    expectSame(o, want, "built");
    o.insert("A", 7);  // key already there
    o.insert("C", 9);
    o.insert("C", 8);  // the same batch: the lower record number is kept
    want.insert({"C   ", 8});
    expectSame(o, want, "after inserts");
    o.remove("B", 1);
    o.insert("B", 5);
    want.erase({"B   ", 1});
    want.insert({"B   ", 5});
    expectSame(o, want, "after a key moved to another record");
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxMaintenanceCursor, InsertsAndRemovesKeepTheCursorOnItsEntry) {
    TempDir dir;
    RecordingErrors errors;
    dbf::TagInfo tag;
    tag.name = "C";
    tag.keyExpression = "COD";
    tag.keyLength = 8;
    std::vector<dbf::KeyEntry> entries;
    for (uint32_t r = 1; r <= 3000; ++r) entries.push_back({std::to_string(100000 + r * 2), r});
    auto f = dbf::buildCdx(dir.file("c.cdx"), tag, entries, errors);
    ASSERT_TRUE(f);
    auto& o = f->order(0);
    ASSERT_TRUE(o.seek("102000"));
    const uint32_t at = o.recno();
    for (uint32_t r = 3001; r <= 6000; ++r) o.insert(std::to_string(100001 + (r - 3000) * 2), r);
    o.remove("101000", 500);
    ASSERT_TRUE(o.next());  // the held-back inserts go in; the cursor moves on from its entry
    EXPECT_EQ(o.key(), "102001  ");
    ASSERT_TRUE(o.prev());
    EXPECT_EQ(o.recno(), at);
    EXPECT_TRUE(errors.errors.empty());
}

// Damaged index files: each gives a clear error through the handler naming the file, and no
// crash, endless walk or read outside the file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "cdx_test_support.h"
#include "platform/dbf/index_file.h"

using namespace cdxtest;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A three-level tree made by the engine: 40-byte keys give ten entries per interior page.
std::string healthyFile(const TempDir& dir) {
    RecordingErrors errors;
    std::vector<dbf::KeyEntry> entries;
    for (uint32_t r = 1; r <= 3000; ++r)
        entries.push_back({"K" + std::to_string(r * 7919 % 100000), r});
    dbf::TagInfo tag;
    tag.name = "T";
    tag.keyExpression = "NOME";
    tag.keyLength = 40;
    const std::string path = dir.file("healthy.cdx");
    dbf::buildCdx(path, tag, entries, errors);
    return readAll(path);
}

constexpr size_t kTagHeader = 1536;

size_t root(const std::string& f) {
    return get32(f, kTagHeader);
}
size_t firstChild(const std::string& f, size_t page) {
    return get32be(f, page + 12 + 40 + 4);
}

struct BadCase {
    const char* name;
    std::function<void(std::string&)> damage;
    bool failsOnOpen;
};

}  // namespace

TEST(CdxBadInput, EachDamageIsReportedNamingTheFile) {
    TempDir dir;
    const std::string good = healthyFile(dir);
    ASSERT_EQ(get32(good, root(good)) & 3, 1u) << "root should be interior";
    const std::vector<BadCase> cases = {
        {"root_outside_file",
         [](std::string& f) { cdxtest::put32(f, kTagHeader, uint32_t(f.size() + 512)); }, true},
        {"root_not_page_aligned", [](std::string& f) { cdxtest::put32(f, kTagHeader, 3000); },
         true},
        {"key_length_zero", [](std::string& f) { cdxtest::put16(f, kTagHeader + 12, 0); }, true},
        {"key_length_241", [](std::string& f) { cdxtest::put16(f, kTagHeader + 12, 241); }, true},
        {"directory_key_length_zero", [](std::string& f) { cdxtest::put16(f, 12, 0); }, true},
        {"tag_header_outside_file", [](std::string& f) { f.resize(kTagHeader + 600); }, true},
        {"truncated_below_header", [](std::string& f) { f.resize(700); }, true},
        {"empty_file", [](std::string& f) { f.clear(); }, true},
        {"not_compound", [](std::string& f) { f[14] = 0x20; }, true},
        {"directory_root_outside", [](std::string& f) { cdxtest::put32(f, 0, 0x7FFFFE00); }, true},
        {"truncated_tree", [](std::string& f) { f.resize(f.size() - 4096); }, false},
        {"interior_points_to_itself",
         [](std::string& f) { cdxtest::put32be(f, root(f) + 12 + 44, uint32_t(root(f))); }, false},
        {"child_points_back_to_root",
         [](std::string& f) {
             const size_t child = firstChild(f, root(f));
             cdxtest::put32be(f, child + 12 + 44, uint32_t(root(f)));
         },
         false},
        {"child_inside_header", [](std::string& f) { cdxtest::put32be(f, root(f) + 12 + 44, 512); },
         false},
        {"bad_node_type", [](std::string& f) { cdxtest::put16(f, firstChild(f, root(f)), 7); },
         false},
        {"interior_without_keys", [](std::string& f) { cdxtest::put16(f, root(f) + 2, 0); }, false},
        {"interior_too_many_keys", [](std::string& f) { cdxtest::put16(f, root(f) + 2, 60000); },
         false},
        {"leaf_too_many_keys",
         [](std::string& f) {
             const size_t leaf = firstChild(f, firstChild(f, root(f)));
             cdxtest::put16(f, leaf + 2, 5000);
         },
         false},
        {"leaf_counts_past_key_length",
         [](std::string& f) {
             const size_t leaf = firstChild(f, firstChild(f, root(f)));
             f[leaf + 24 + 2] = char(0xFF);  // duplicate and trailing counts of the first entry
         },
         false},
        {"leaf_info_bytes_zero",
         [](std::string& f) { f[firstChild(f, firstChild(f, root(f))) + 23] = 0; }, false},
        {"leaf_chain_loops",
         [](std::string& f) {
             const size_t leaf = firstChild(f, firstChild(f, root(f)));
             const size_t next = get32(f, leaf + 8);
             cdxtest::put32(f, next + 8, uint32_t(leaf));  // the second leaf leads back
         },
         false},
        {"leaf_right_of_itself",
         [](std::string& f) {
             const size_t leaf = firstChild(f, firstChild(f, root(f)));
             cdxtest::put32(f, leaf + 8, uint32_t(leaf));
         },
         false},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        const std::string path = dir.file(std::string(c.name) + ".cdx");
        std::ofstream(path, std::ios::binary) << bytes;
        RecordingErrors errors;
        auto f = dbf::openCdx(path, false, errors);
        if (c.failsOnOpen) {
            EXPECT_FALSE(f);
        } else if (f) {
            // Walks end, in both directions; seeks answer.
            for (int i = 0; i < f->orderCount(); ++i) {
                auto& o = f->order(i);
                size_t steps = 0;
                for (bool ok = o.first(); ok && steps < 100000; ok = o.next()) ++steps;
                EXPECT_LT(steps, 100000u);
                steps = 0;
                for (bool ok = o.last(); ok && steps < 100000; ok = o.prev()) ++steps;
                EXPECT_LT(steps, 100000u);
                o.seek("K5");
                o.seek("K99999");
            }
        }
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(errors.errors[0].fileName, path);
        EXPECT_EQ(errors.errors[0].subsystem, "DBFCDX");
        EXPECT_NE(errors.errors[0].description, "");
    }
}

TEST(CdxBadInput, ALoopedLeafChainIsToldBeforeAnyEntryComesTwice) {
    TempDir dir;
    const std::string good = healthyFile(dir);
    const size_t first = firstChild(good, firstChild(good, root(good)));
    struct LoopCase {
        const char* name;
        bool forward;
        std::function<void(std::string&)> damage;
    };
    const std::vector<LoopCase> cases = {
        // The third leaf leads back to the first, and the walk from the top would go round.
        {"forward", true,
         [&](std::string& f) {
             const size_t third = get32(f, get32(f, first + 8) + 8);
             cdxtest::put32(f, third + 8, uint32_t(first));
         }},
        // The leaf before the last leads back to the last one.
        {"backward", false,
         [&](std::string& f) {
             size_t last = first;
             while (get32(f, last + 8) != 0xFFFFFFFF) last = get32(f, last + 8);
             const size_t before = get32(f, last + 4);
             cdxtest::put32(f, before + 4, uint32_t(last));
         }},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        const std::string path = dir.file(std::string("loop_") + c.name + ".cdx");
        std::ofstream(path, std::ios::binary) << bytes;
        RecordingErrors errors;
        auto f = dbf::openCdx(path, false, errors);
        ASSERT_TRUE(f);
        auto& o = f->order(0);
        std::set<uint32_t> seen;
        size_t twice = 0;
        for (bool ok = c.forward ? o.first() : o.last(); ok && seen.size() < 10000;
             ok = c.forward ? o.next() : o.prev())
            twice += !seen.insert(o.recno()).second;
        EXPECT_EQ(twice, 0u);
        EXPECT_LT(seen.size(), 3000u);
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors[0].genCode, rt::gencode::kCorruption);
        EXPECT_NE(errors.errors[0].description.find("loop"), std::string::npos);
    }
}

TEST(CdxBadInput, MissingFileIsAnOpenError) {
    TempDir dir;
    RecordingErrors errors;
    EXPECT_FALSE(dbf::openCdx(dir.file("none.cdx"), false, errors));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].genCode, rt::gencode::kOpen);
    EXPECT_EQ(errors.errors[0].fileName, dir.file("none.cdx"));
    EXPECT_TRUE(errors.errors[0].canRetry);
}

TEST(CdxBadInput, WritesToAReadOnlyOpenAreRefused) {
    TempDir dir;
    healthyFile(dir);
    RecordingErrors errors;
    auto f = dbf::openCdx(dir.file("healthy.cdx"), false, errors);
    ASSERT_TRUE(f);
    f->order(0).insert("NEW", 9999);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].genCode, rt::gencode::kWrite);
}

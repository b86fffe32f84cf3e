// Indexes the engine writes and maintains, read back by an independent reader: Perl's
// XBase::Index (libdbd-xbase-perl) walks a tag in stored order. That reader fills with zero
// bytes where a duplicate count reaches into the previous key's trailing blanks, so the
// comparison is of the walk order (record numbers), not of those key bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "cdx_test_support.h"
#include "platform/dbf/index_file.h"

using namespace cdxtest;

namespace {

bool perlReaderPresent() {
    return std::system("/usr/bin/perl -MXBase::Index -e1 >/dev/null 2>&1") == 0;
}

// Record numbers of a tag as XBase::Index walks it.
std::vector<uint32_t> perlWalk(const std::string& path, const std::string& tag, char type) {
    const std::string cmd =
        "/usr/bin/perl -MXBase::Index -e '"
        "my $i = XBase::Index->new($ARGV[0], tag => $ARGV[1], type => $ARGV[2]) or die; "
        "$i->prepare_select; while (my ($k, $r) = $i->fetch) { print \"$r\\n\" }' '" +
        path + "' " + tag + " " + type;
    std::vector<uint32_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[64];
    while (std::fgets(line, sizeof line, p))
        out.push_back(uint32_t(std::strtoul(line, nullptr, 10)));
    pclose(p);
    return out;
}

std::vector<uint32_t> ourWalk(dbf::IndexOrder& o) {
    std::vector<uint32_t> out;
    for (bool ok = o.first(); ok; ok = o.next()) out.push_back(o.recno());
    return out;
}

}  // namespace

TEST(CdxInterop, PerlReadsBuiltAndMaintainedCharacterIndexes) {
    if (!perlReaderPresent()) GTEST_SKIP() << "libdbd-xbase-perl not installed";
    TempDir dir;
    RecordingErrors errors;
    std::mt19937 rng(3);
    // Names with shared prefixes and trailing blanks, so that every compression case occurs.
    const char* words[] = {"ANA", "ANA MARIA", "ANA  B",         "BETO",
                           "B",   "CARLOS",    "CARLOS ALBERTO", "ZE"};
    std::vector<dbf::KeyEntry> entries;
    for (uint32_t r = 1; r <= 30000; ++r)
        entries.push_back({words[rng() % 8] + std::to_string(rng() % 50), r});
    dbf::TagInfo tag;
    tag.name = "NOME";
    tag.keyExpression = "NOME";
    tag.keyLength = 20;
    const std::string path = dir.file("nome.cdx");
    auto f = dbf::buildCdx(path, tag, entries, errors);
    ASSERT_TRUE(f);
    EXPECT_EQ(perlWalk(path, "NOME", 'C'), ourWalk(f->order(0)));
    // Maintained: removals, new records, changed keys.
    for (uint32_t r = 1; r <= 30000; r += 3) f->order(0).remove(entries[r - 1].key, r);
    for (uint32_t r = 30001; r <= 40000; ++r)
        f->order(0).insert(words[rng() % 8] + std::to_string(r % 70), r);
    f->flush();
    const auto ours = ourWalk(f->order(0));
    EXPECT_EQ(ours.size(), 30000u);
    EXPECT_EQ(perlWalk(path, "NOME", 'C'), ours);
    EXPECT_TRUE(errors.errors.empty());
}

TEST(CdxInterop, PerlReadsNumericIndexes) {
    if (!perlReaderPresent()) GTEST_SKIP() << "libdbd-xbase-perl not installed";
    TempDir dir;
    RecordingErrors errors;
    std::vector<dbf::KeyEntry> entries;
    std::mt19937 rng(5);
    for (uint32_t r = 1; r <= 5000; ++r)
        entries.push_back({dbf::encodeKey(double(int(rng() % 20001) - 10000) / 4, 'N', 8), r});
    dbf::TagInfo tag;
    tag.name = "VALOR";
    tag.keyExpression = "VALOR";
    tag.keyType = 'N';
    tag.keyLength = 8;
    const std::string path = dir.file("valor.cdx");
    auto f = dbf::buildCdx(path, tag, entries, errors);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->order(0).info().keyType, 'N');
    EXPECT_EQ(perlWalk(path, "VALOR", 'N'), ourWalk(f->order(0)));
}

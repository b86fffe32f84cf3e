// The page cache of an index file: a page not cached comes with the pages after it in one read,
// which must never replace a page changed here and not yet written, nor read past the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "cdx_test_support.h"
#include "platform/dbf/cdx/cdx_error.h"
#include "platform/dbf/cdx/page_file.h"

namespace {

using cdxtest::TempDir;
using dbf::cdx::kPageSize;

// A file of `pages` pages, page n filled with the byte 'a' + n % 26.
std::string pagesFile(const TempDir& dir, int pages) {
    const std::string path = dir.file("p.cdx");
    std::ofstream out(path, std::ios::binary);
    for (int n = 0; n < pages; ++n) out << std::string(kPageSize, char('a' + n % 26));
    return path;
}

char firstByte(dbf::cdx::PageFile& f, uint32_t page) {
    return char(f.page(page * kPageSize)[0]);
}

TEST(CdxPageFile, RunsReadTogetherKeepUnwrittenChangesAndStopAtTheEnd) {
    TempDir dir;
    const std::string path = pagesFile(dir, 20);
    dbf::cdx::PageFile f(::open(path.c_str(), O_RDWR), 20 * kPageSize, true);
    uint8_t changed[kPageSize];
    std::fill(std::begin(changed), std::end(changed), uint8_t('Z'));
    f.write(3 * kPageSize, changed);
    // Page 0 brings pages 1 to 15 with it; page 3 keeps the change.
    EXPECT_EQ(firstByte(f, 0), 'a');
    EXPECT_EQ(firstByte(f, 3), 'Z');
    EXPECT_EQ(firstByte(f, 4), 'e');
    EXPECT_EQ(firstByte(f, 15), 'p');
    // A run that reaches the end of the file stops there.
    EXPECT_EQ(firstByte(f, 18), 's');
    EXPECT_EQ(firstByte(f, 19), 't');
    EXPECT_THROW(f.page(20 * kPageSize), dbf::cdx::CdxError);
    f.flush();
    std::ifstream in(path, std::ios::binary);
    in.seekg(3 * kPageSize);
    EXPECT_EQ(in.get(), 'Z');
}

TEST(CdxPageFile, TheEndOfChainMarkIsAnOffsetOutsideTheFileLikeAnyOther) {
    // A damaged sibling pointer holds -1: before anything is cached, and after.
    TempDir dir;
    const std::string path = pagesFile(dir, 4);
    dbf::cdx::PageFile f(::open(path.c_str(), O_RDWR), 4 * kPageSize, false);
    EXPECT_THROW(f.page(0xFFFFFFFF), dbf::cdx::CdxError);
    EXPECT_EQ(firstByte(f, 0), 'a');
    EXPECT_THROW(f.page(0xFFFFFFFF), dbf::cdx::CdxError);
}

TEST(CdxPageFile, AFileShorterThanItsPagesIsCorruptionNotARead) {
    // The size given is larger than what the file holds (another program cut it short).
    TempDir dir;
    const std::string path = pagesFile(dir, 4);
    dbf::cdx::PageFile f(::open(path.c_str(), O_RDWR), 8 * kPageSize, false);
    EXPECT_EQ(firstByte(f, 2), 'c');
    EXPECT_EQ(firstByte(f, 3), 'd');
    try {
        f.page(5 * kPageSize);
        ADD_FAILURE() << "no error";
    } catch (const dbf::cdx::CdxError& e) {
        EXPECT_EQ(e.genCode, rt::gencode::kCorruption);
    }
}

}  // namespace

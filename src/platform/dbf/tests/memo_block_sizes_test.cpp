// Memo files of any block size, composed byte by byte: block numbers are followed as stored,
// the bytes of a memo come back whole (binary content included), and new memos go after the
// last block the file holds.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;
using dbf_test::writeFile;

void put32be(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

// An FPT of block size `bs` holding `memos` one after the other from the first free block.
std::string composeFpt(uint32_t bs, const std::vector<std::string>& memos,
                       std::vector<uint32_t>& blocks) {
    std::string f(512, '\0');
    uint32_t next = (512 + bs - 1) / bs;
    f.resize(size_t(next) * bs, '\0');
    for (const std::string& m : memos) {
        blocks.push_back(next);
        std::string b(8, '\0');
        put32be(b, 0, 1);
        put32be(b, 4, uint32_t(m.size()));
        b += m;
        b.resize((b.size() + bs - 1) / bs * bs, '\0');
        f += b;
        next += uint32_t(b.size() / bs);
    }
    put32be(f, 0, next);
    f[6] = char(bs >> 8);
    f[7] = char(bs & 0xFF);
    return f;
}

class MemoBlockSizes : public DbfTest {};

TEST_F(MemoBlockSizes, ReadAndWrittenWhateverTheBlockSize) {
    std::string binary = "bin";
    binary += '\0';
    binary += "\x1A\xFF\r\n";
    const std::vector<std::string> memos = {"primeiro", std::string(700, 'm'), binary};
    for (uint32_t bs : {1u, 32u, 64u, 512u, 16384u}) {
        SCOPED_TRACE("block size " + std::to_string(bs));
        db_->create("C:\\M.DBF", {{"K", 'C', 2, 0}, {"OBS", 'M', 10, 0}});
        dbf::Table* t = db_->use("C:\\M.DBF", "", true);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(t->appendBlank());
        db_->closeAll();
        std::vector<uint32_t> blocks;
        writeFile(root_ / "M.FPT", composeFpt(bs, memos, blocks));
        std::string d = readFile(root_ / "M.DBF");
        const size_t first = 32 + 2 * 32 + 1, recLen = 13;
        for (size_t i = 0; i < 3; ++i) {
            std::string ptr = std::to_string(blocks[i]);
            d.replace(first + i * recLen + 3, 10, std::string(10 - ptr.size(), ' ') + ptr);
        }
        writeFile(root_ / "M.DBF", d);

        t = db_->use("C:\\M.DBF");
        ASSERT_NE(t, nullptr);
        for (size_t i = 0; i < 3; ++i) {
            t->goTo(uint32_t(i + 1));
            EXPECT_EQ(t->memo("OBS"), memos[i]);
        }
        // A longer memo goes to the end; the others stay readable.
        t->goTo(1);
        ASSERT_TRUE(t->lockRecord());
        t->replaceMemo("OBS", std::string(3000, 'z'));
        t->goTo(2);
        EXPECT_EQ(t->memo("OBS"), memos[1]);
        t->goTo(1);
        EXPECT_EQ(t->memo("OBS"), std::string(3000, 'z'));
        db_->closeAll();
        int status = -1;
        std::string out = dbf_test::python(R"(
import dbfread
for r in dbfread.DBF('M.DBF', encoding='latin-1'):
    print(len(r['OBS']))
)",
                                           &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(out, "3000\n700\n8\n");
    }
}

TEST_F(MemoBlockSizes, CopiedWhateverTheBlockSizeAndTheOrderOfTheBlocks) {
    // The records point at the blocks from the last to the first, so that the copy meets them
    // backwards; one memo is larger than any buffer a copy might read ahead with.
    std::string binary(3000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = char(i * 7);
    const std::vector<std::string> memos = {std::string(1536 * 1024, 'g'), "curto", binary,
                                            std::string(700, 'm')};
    const size_t n = memos.size();
    for (uint32_t bs : {1u, 64u, 512u, 16384u}) {
        SCOPED_TRACE("block size " + std::to_string(bs));
        db_->create("C:\\M.DBF", {{"K", 'C', 2, 0}, {"OBS", 'M', 10, 0}});
        dbf::Table* t = db_->use("C:\\M.DBF", "", true);
        for (size_t i = 0; i < n; ++i) ASSERT_TRUE(t->appendBlank());
        db_->closeAll();
        std::vector<uint32_t> blocks;
        std::vector<std::string> stored(memos.rbegin(), memos.rend());
        writeFile(root_ / "M.FPT", composeFpt(bs, stored, blocks));
        std::string d = readFile(root_ / "M.DBF");
        const size_t first = 32 + 2 * 32 + 1, recLen = 13;
        for (size_t i = 0; i < n; ++i) {
            std::string ptr = std::to_string(blocks[n - 1 - i]);
            d.replace(first + i * recLen + 3, 10, std::string(10 - ptr.size(), ' ') + ptr);
        }
        writeFile(root_ / "M.DBF", d);

        t = db_->use("C:\\M.DBF");
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->lockFile());
        t->copyTo("C:\\COPIA.DBF");
        db_->closeAll();
        EXPECT_EQ(errorLines(), std::vector<std::string>{});
        // The copy keeps the block size; its next free block is its end.
        const std::string f = readFile(root_ / "COPIA.FPT");
        ASSERT_GE(f.size(), 512u);
        EXPECT_EQ((uint8_t(f[6]) << 8) | uint8_t(f[7]), int(bs));
        const uint32_t next = uint32_t(uint8_t(f[0])) << 24 | uint32_t(uint8_t(f[1])) << 16 |
                              uint32_t(uint8_t(f[2])) << 8 | uint8_t(f[3]);
        EXPECT_EQ(uint64_t(next) * bs, f.size());
        // An independent reader finds every memo whole: its length and the sum of its bytes.
        int status = -1;
        std::string out = dbf_test::python(R"(
import dbfread
for r in dbfread.DBF('COPIA.DBF', encoding='latin-1'):
    m = r['OBS']
    m = m.encode('latin-1') if isinstance(m, str) else m
    print(len(m), sum(m))
)",
                                           &status);
        ASSERT_EQ(status, 0) << out;
        std::string want;
        for (const std::string& m : memos) {
            uint64_t sum = 0;
            for (char c : m) sum += uint8_t(c);
            want += std::to_string(m.size()) + " " + std::to_string(sum) + "\n";
        }
        EXPECT_EQ(out, want);
        t = db_->use("C:\\COPIA.DBF");
        ASSERT_NE(t, nullptr);
        size_t i = 0;
        for (t->goTop(); !t->eof(); t->skip(), ++i) EXPECT_EQ(t->memo("OBS"), memos[i]) << i;
        EXPECT_EQ(i, n);
        db_->closeAll();
    }
}

TEST_F(MemoBlockSizes, MemosAppendedFromTwoOpensDoNotOverlap) {
    db_->create("C:\\M.DBF", {{"K", 'C', 2, 0}, {"OBS", 'M', 10, 0}});
    rt::NetworkError otherFlag;
    dbf::WorkAreas other(*sys_, *errors_, otherFlag);
    dbf::Table* a = db_->use("C:\\M.DBF");
    dbf::Table* b = other.use("C:\\M.DBF");
    for (int i = 0; i < 20; ++i) {
        dbf::Table* t = i % 2 ? b : a;
        ASSERT_TRUE(t->appendBlank());
        t->replaceMemo("OBS", std::string(size_t(50 + i * 13), char('a' + i)));
        t->unlock();
    }
    db_->closeAll();
    other.closeAll();
    dbf::Table* t = db_->use("C:\\M.DBF");
    int i = 0;
    for (t->goTop(); !t->eof(); t->skip(), ++i)
        EXPECT_EQ(t->memo("OBS"), std::string(size_t(50 + i * 13), char('a' + i))) << i;
    EXPECT_EQ(i, 20);
}

}  // namespace

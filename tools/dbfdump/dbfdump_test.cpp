// dbfdump on a small table with deleted records and a two-tag index: the output lines of info,
// walk, seek and recs as tests and diagnosis rely on them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/dbf/index_file.h"
#include "platform/runtime/error_handler.h"
#include "support/fake_ui.h"

namespace {

struct Field {
    std::string name;
    char type;
    int length;
    int decimals;
};

// A dBase III table written byte by byte.
void writeDbf(const std::string& path, const std::vector<Field>& fields,
              const std::vector<std::pair<bool, std::string>>& records) {
    int recLen = 1;
    for (auto& f : fields) recLen += f.length;
    const int headerLen = 32 + 32 * int(fields.size()) + 1;
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 124, h[2] = 1, h[3] = 1;
    for (int i = 0; i < 4; ++i) h[4 + size_t(i)] = char((records.size() >> (8 * i)) & 0xFF);
    h[8] = char(headerLen & 0xFF), h[9] = char(headerLen >> 8);
    h[10] = char(recLen & 0xFF), h[11] = char(recLen >> 8);
    for (auto& f : fields) {
        std::string d(32, '\0');
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        h += d;
    }
    h += '\x0D';
    for (auto& [deleted, bytes] : records) h += (deleted ? "*" : " ") + bytes;
    h += '\x1A';
    std::ofstream(path, std::ios::binary) << h;
}

std::string run(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(DBFDUMP_PATH) + " " + args + " 2>&1").c_str(), "r");
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

class ErrorsToDefault : public rt::ErrorHandler {
  public:
    ErrorsToDefault() : rt::ErrorHandler(ui_) {}
    rt::ErrorAction raise(const rt::Error& e) override {
        ADD_FAILURE() << e.summary();
        return rt::ErrorAction::Default;
    }

  private:
    testing_support::FakeUi ui_;
};

}  // namespace

TEST(Dbfdump, InfoWalkSeekAndRecords) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("dbfdump" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string dbfPath = (dir / "CLI.DBF").string();
    // CODIGO C4, VALOR N6.1, DATA D
    writeDbf(dbfPath, {{"CODIGO", 'C', 4, 0}, {"VALOR", 'N', 6, 1}, {"DATA", 'D', 8, 0}},
             {{false, std::string("B   ") + "   2.5" + "        "},
              {true, std::string("A   ") + "  -1.0" + "20240229"},
              {false, std::string("AB  ") + "   0.0" + "        "}});
    ErrorsToDefault errors;
    dbf::TagInfo codigo{"CODIGO", "CODIGO", "", 'C', 4, false, false};
    auto f =
        dbf::buildCdx((dir / "cli.cdx").string(), codigo, {{"B", 1}, {"A", 2}, {"AB", 3}}, errors);
    ASSERT_TRUE(f);
    f.reset();
    EXPECT_EQ(
        run("info " + dbfPath),
        "order 1 tag=CODIGO key=[CODIGO] for=[] type=C len=4 descend=F unique=F keycount=3\n");
    EXPECT_EQ(run("walk " + dbfPath + " 1"), "2\t*\t\"A   \"\n3\t \t\"AB  \"\n1\t \t\"B   \"\n");
    EXPECT_EQ(run("seek " + dbfPath + " 1 C A"), "found=T eof=F recno=2\n");
    EXPECT_EQ(run("seek " + dbfPath + " 1 C AC"), "found=F eof=T recno=4\n");
    EXPECT_EQ(run("recs " + dbfPath),
              "1\t \tB   \t   2.5\t        \n2\t*\tA   \t  -1.0\t20240229\n3\t \tAB  \t   0.0\t    "
              "    \n");

    // Numeric and date orders, printed as decimals and D:yyyymmdd.
    dbf::TagInfo valor{"VALOR", "VALOR", "", 'N', 8, true, false};
    f = dbf::buildCdx((dir / "cli.cdx").string(), valor,
                      {{dbf::encodeKey(2.5, 'N', 8), 1},
                       {dbf::encodeKey(-1.0, 'N', 8), 2},
                       {dbf::encodeKey(0.0, 'N', 8), 3}},
                      errors);
    f.reset();
    EXPECT_EQ(run("info " + dbfPath),
              "order 1 tag=VALOR key=[VALOR] for=[] type=N len=8 descend=T unique=F keycount=3\n");
    EXPECT_EQ(run("walk " + dbfPath + " 1"), "1\t \t2.5\n3\t \t0\n2\t*\t-1\n");
    EXPECT_EQ(run("seek " + dbfPath + " 1 N 0"), "found=T eof=F recno=3\n");
    dbf::TagInfo data{"DATA", "DATA", "", 'D', 8, false, false};
    f = dbf::buildCdx((dir / "cli.cdx").string(), data,
                      {{dbf::encodeKey(rt::Date(), 'D', 8), 1},
                       {dbf::encodeKey(rt::Date::fromYmd(2024, 2, 29), 'D', 8), 2},
                       {dbf::encodeKey(rt::Date(), 'D', 8), 3}},
                      errors);
    f.reset();
    EXPECT_EQ(run("walk " + dbfPath + " 1"), "1\t \tD:\n3\t \tD:\n2\t*\tD:20240229\n");
    EXPECT_EQ(run("seek " + dbfPath + " 1 D 20240229"), "found=T eof=F recno=2\n");
    EXPECT_EQ(run("seek " + dbfPath + " 1 D 20240301"), "found=F eof=T recno=4\n");
    // The blank date, spelt as a date field holding it reads.
    EXPECT_EQ(run("seek " + dbfPath + " 1 D 00000000"), "found=T eof=F recno=1\n");
    EXPECT_EQ(run("seek " + dbfPath + " 1 D 20241399"), "dbfdump: not a date: 20241399\n");
    std::filesystem::remove_all(dir);
}

// Visual FoxPro keeps the block number of every memo type (M, G, P, W) as four binary bytes.
TEST(DbfDump, BinaryMemoPointersOfEveryMemoType) {
    const auto dir = std::filesystem::temp_directory_path() / "dbfdump_memo_test";
    std::filesystem::create_directories(dir);
    const std::string dbfPath = (dir / "memo.dbf").string();
    std::string bytes;
    for (uint32_t block : {8u, 9u, 300u, 0u})
        bytes += std::string(reinterpret_cast<char*>(&block), 4);
    writeDbf(dbfPath,
             {{"OBS", 'M', 4, 0}, {"FOTO", 'G', 4, 0}, {"IMG", 'P', 4, 0}, {"DADOS", 'W', 4, 0}},
             {{false, bytes}});
    EXPECT_EQ(run("recs " + dbfPath), "1\t \t8\t9\t300\t0\n");
    std::filesystem::remove_all(dir);
}

// The ZIP writer against Debian's unzip, the independent reader: entry names and order, bytes,
// the compression, replacing an archive, and failures that must leave the old archive whole.
#include "platform/archive/zip_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/archive/zip_reader.h"
#include "support/command_output.h"

namespace {

namespace fs = std::filesystem;
using testing_support::commandOutput;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ZipWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zipXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "MMQ");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& content) {
        fs::path p = dir_ / "MMQ" / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }

    fs::path dir_;
};

TEST_F(ZipWriterTest, EntriesInTheGivenOrderReadBackByUnzip) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += char(i);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"DATA.TXT", "01/03/200831/03/2008"},
        {"SRC.TXT", std::string(5000, 'A') + "\r\n\x1A"},
        {"ESTIN007.TXT", binary},
        {"VAZIO.TXT", ""},
    };
    const fs::path zip = dir_ / "MMQ" / "KRIX_01032008_31032008.ZIP";
    archive::ZipWriter writer;
    ASSERT_TRUE(writer.create(zip.string())) << writer.error();
    for (const auto& [name, content] : files)
        ASSERT_TRUE(writer.add(write(name, content).string(), "MMQ/" + name, 9)) << writer.error();
    ASSERT_TRUE(writer.close()) << writer.error();

    int status = -1;
    std::string test = commandOutput("unzip -t " + q(zip), &status);
    EXPECT_EQ(status, 0) << test;
    EXPECT_EQ(commandOutput("unzip -Z1 " + q(zip)),
              "MMQ/DATA.TXT\nMMQ/SRC.TXT\nMMQ/ESTIN007.TXT\nMMQ/VAZIO.TXT\n");
    for (const auto& [name, content] : files)
        EXPECT_EQ(commandOutput("unzip -p " + q(zip) + " MMQ/" + name), content) << name;
    // Deflated at the highest level, without encryption.
    std::string info = commandOutput("zipinfo -v " + q(zip) + " MMQ/SRC.TXT");
    EXPECT_NE(info.find("compression method:                             deflated"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("maximum"), std::string::npos) << info;
    EXPECT_NE(info.find("file security status:                           not encrypted"),
              std::string::npos)
        << info;
}

TEST_F(ZipWriterTest, AnArchiveOfTheSameNameIsReplacedWhole) {
    const fs::path zip = dir_ / "MMQ" / "K.ZIP";
    for (const char* name : {"OLD.TXT", "NEW.TXT"}) {
        archive::ZipWriter writer;
        ASSERT_TRUE(writer.create(zip.string()));
        ASSERT_TRUE(writer.add(write(name, name).string(), std::string("MMQ/") + name, 9));
        ASSERT_TRUE(writer.close()) << writer.error();
    }
    EXPECT_EQ(commandOutput("unzip -Z1 " + q(zip)), "MMQ/NEW.TXT\n");
}

TEST_F(ZipWriterTest, AFailedArchiveLeavesTheOldOneAndNoWorkFile) {
    const fs::path zip = dir_ / "MMQ" / "K.ZIP";
    {
        archive::ZipWriter writer;
        ASSERT_TRUE(writer.create(zip.string()));
        ASSERT_TRUE(writer.add(write("A.TXT", "old").string(), "MMQ/A.TXT", 9));
        ASSERT_TRUE(writer.close());
    }
    const std::string before = readFile(zip);
    {
        archive::ZipWriter writer;
        ASSERT_TRUE(writer.create(zip.string()));
        write("A.TXT", "new");
        bool added = writer.add(write("B.TXT", "b").string(), "MMQ/B.TXT", 9) &&
                     writer.add((dir_ / "MMQ" / "GONE.TXT").string(), "MMQ/GONE.TXT", 9);
        EXPECT_FALSE(added && writer.close());
        EXPECT_FALSE(writer.error().empty());
    }
    EXPECT_EQ(readFile(zip), before);
    size_t count = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "MMQ"))
        count += e.path().extension() != ".TXT";
    EXPECT_EQ(count, 1u);  // only K.ZIP: no temporary file left beside it
}

TEST_F(ZipWriterTest, ReaderRefusesDamagedArchives) {
    const fs::path zip = dir_ / "MMQ" / "K.ZIP";
    std::string content;  // hardly compressible, so that the data fill most of the file
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) content += char((seed = seed * 1103515245 + 12345) >> 24);
    {
        archive::ZipWriter writer;
        ASSERT_TRUE(writer.create(zip.string()));
        ASSERT_TRUE(writer.add(write("A.TXT", content).string(), "MMQ/A.TXT", 9));
        ASSERT_TRUE(writer.close());
    }
    archive::ZipReader reader;
    ASSERT_TRUE(reader.open(zip.string())) << reader.error();
    EXPECT_EQ(reader.names(), std::vector<std::string>{"MMQ/A.TXT"});
    EXPECT_EQ(reader.read("MMQ/A.TXT"), content);
    EXPECT_FALSE(reader.read("MMQ/B.TXT"));

    std::string bytes = readFile(zip);
    // One byte of the compressed data changed: it no longer reads back as stored.
    std::string changed = bytes;
    changed[5000] = char(changed[5000] ^ 0x55);
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << changed;
    ASSERT_TRUE(reader.open(zip.string()));
    EXPECT_FALSE(reader.read("MMQ/A.TXT"));
    // Cut short: the central directory is gone.
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(reader.open(zip.string()));
}

}  // namespace

// docs/launcher.conf.example, the sample an administrator copies, read by the launcher's own
// readers: as it stands it must be the defaults, its examples must be accepted, and it must
// name every key the launcher reads and no other, so that it cannot drift from the code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "accounting_export/vdmail.h"
#include "platform/os/drive_table.h"
#include "platform/runtime/config.h"

namespace {

namespace fs = std::filesystem;

// Every key the launcher reads, with its default as the sample writes it ("" for empty, a
// missing value for a key shown only as commented examples).
struct Key {
    const char* section;
    const char* name;
    const char* value;  // nullptr: no setting line, examples only
};
const Key kKeys[] = {
    {"drives", "C", nullptr},
    {"drives", "root", "Z"},
    {"programs", "viewer", "xdg-open"},
    {"programs", "exe_runner", ""},
    {"programs", "date_time_settings", ""},
    {"contact", "phone", ""},
    {"contact", "fax", ""},
    {"contact", "email", ""},
    {"mail", "server", ""},
    {"mail", "port", "25"},
    {"mail", "sender", ""},
    {"mail", "password", ""},
    {"mail", "default_recipient", ""},
    {"mail", "ca_file", ""},
    {"mail", "allow_plain_login", "no"},
    {"download", "url", ""},
    {"download", "public_key", ""},
};

class LauncherConfExample : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("LAUNCHER_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        sample_ = fs::path(source) / "docs" / "launcher.conf.example";
        std::ifstream in(sample_, std::ios::binary);
        ASSERT_TRUE(in) << sample_;
        std::ostringstream text;
        text << in.rdbuf();
        text_ = text.str();
        // The default drive C is made in the data folder: keep it in the test's own.
        data_ = fs::temp_directory_path() / ("conf_example_" + std::to_string(getpid()));
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) oldData_ = old;
        hadData_ = old != nullptr;
        ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
    }
    void TearDown() override {
        if (hadData_)
            ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(data_);
    }

    // The sample with every "#key=value" example line made a setting.
    std::string withExamples() const {
        return std::regex_replace(text_, std::regex("^#([A-Za-z_]+=)", std::regex::multiline),
                                  "$1");
    }

    fs::path sample_, data_;
    std::string text_, oldData_;
    bool hadData_ = false;
};

TEST_F(LauncherConfExample, AsItStandsItIsTheDefaults) {
    const rt::Config sample = rt::Config::load(sample_.string());
    const rt::Config none;
    const os::DriveTable drives = os::DriveTable::fromConfig(sample);
    const os::DriveTable defaults = os::DriveTable::fromConfig(none);
    ASSERT_EQ(drives.drives().size(), defaults.drives().size());
    for (const auto& [letter, drive] : defaults.drives()) {
        ASSERT_NE(drives.find(letter), nullptr) << letter;
        EXPECT_EQ(drives.find(letter)->hostRoot, drive.hostRoot);
    }
    EXPECT_EQ(drives.rootLetter(), defaults.rootLetter());
    EXPECT_FALSE(accounting::mailAccount(sample).has_value());

    for (const Key& key : kKeys) {
        if (key.value)
            EXPECT_EQ(sample.get(key.section, key.name), key.value)
                << key.section << " " << key.name;
        else
            EXPECT_FALSE(sample.get(key.section, key.name).has_value()) << key.name;
    }
}

TEST_F(LauncherConfExample, ItNamesEveryKeyTheLauncherReadsAndNoOther) {
    const rt::Config examples = rt::Config::parse(withExamples());
    std::set<std::string> named, known;
    for (const std::string section : {"", "drives", "programs", "contact", "mail", "download"})
        if (const auto* keys = examples.section(section))
            for (const auto& [name, value] : *keys) named.insert(section + "/" + name);
    for (const Key& key : kKeys) known.insert(std::string(key.section) + "/" + key.name);
    // The sample's other drive letters are examples of the same key.
    named.erase("drives/E");
    named.erase("drives/F");
    EXPECT_EQ(named, known);
    // Every section the sample has is one of those.
    std::smatch header;
    std::string rest = text_;
    while (std::regex_search(rest, header, std::regex("\n\\[([a-z]+)\\]"))) {
        EXPECT_NE(examples.section(header[1]), nullptr) << header[1];
        rest = header.suffix();
    }
}

TEST_F(LauncherConfExample, ItsExamplesAreAccepted) {
    const rt::Config examples = rt::Config::parse(withExamples());
    const os::DriveTable drives = os::DriveTable::fromConfig(examples);
    ASSERT_NE(drives.find('C'), nullptr);
    EXPECT_EQ(drives.find('C')->hostRoot, "/srv/estacao/c");
    ASSERT_NE(drives.find('E'), nullptr);
    EXPECT_TRUE(drives.find('E')->removable);
    ASSERT_NE(drives.find('F'), nullptr);
    EXPECT_EQ(drives.rootLetter(), 'Z');

    const std::optional<net::SmtpAccount> account = accounting::mailAccount(examples);
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->server, "smtp.vordana.com.br");
    EXPECT_EQ(account->port, 587);
    EXPECT_EQ(account->sender, "exportacao@vordana.com.br");
    EXPECT_EQ(account->password, "");
}

}  // namespace

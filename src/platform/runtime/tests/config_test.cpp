#include "platform/runtime/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ConfigFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("config_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST(Config, ParsesSectionsKeysAndComments) {
    const auto config = rt::Config::parse(
        "top=1\r\n"
        "; a comment\n"
        "  # another = comment\n"
        "[drives]\n"
        "  C = /srv/estacao/c  \n"
        "E=/media/pen,removable\n"
        "not a setting\n"
        "[ Mail ]\n"
        "password = p;a#ss=word \n"
        "=no key\n"
        "empty=\n");
    EXPECT_EQ(config.get("", "top"), "1");
    EXPECT_EQ(config.get("drives", "C"), "/srv/estacao/c");
    EXPECT_EQ(config.get("drives", "c"), "/srv/estacao/c");
    EXPECT_EQ(config.get("DRIVES", "E"), "/media/pen,removable");
    EXPECT_EQ(config.get("mail", "password"), "p;a#ss=word");
    EXPECT_EQ(config.get("mail", "empty"), "");
    EXPECT_FALSE(config.get("mail", "").has_value());
    EXPECT_FALSE(config.get("drives", "#").has_value());
    EXPECT_FALSE(config.get("drives", "not a setting").has_value());
    EXPECT_FALSE(config.get("nothing", "x").has_value());
    EXPECT_EQ(config.get("nothing", "x", "fallback"), "fallback");
    ASSERT_NE(config.section("drives"), nullptr);
    EXPECT_EQ(config.section("drives")->size(), 2u);
    EXPECT_EQ(config.section("absent"), nullptr);
    // Where each key stood, for the messages about a wrong value.
    EXPECT_EQ(config.lineOf("drives", "C"), 5);
    EXPECT_EQ(config.lineOf("Mail", "empty"), 11);
    EXPECT_EQ(config.lineOf("drives", "c"), 0);  // named as the file spells it
    EXPECT_EQ(config.lineOf("nothing", "x"), 0);
    EXPECT_EQ(config.path(), "launcher.conf");
}

TEST_F(ConfigFiles, MissingFileIsEmptyUnreadableIsAnError) {
    const auto config = rt::Config::load((dir_ / "none" / "launcher.conf").string());
    EXPECT_EQ(config.section("drives"), nullptr);
    // A folder where the file should be is not silently taken for "nothing configured".
    fs::create_directory(dir_ / "launcher.conf");
    try {
        rt::Config::load((dir_ / "launcher.conf").string());
        ADD_FAILURE() << "a folder read as launcher.conf";
    } catch (const rt::ConfigError& e) {
        EXPECT_EQ(e.file(), (dir_ / "launcher.conf").string());
        EXPECT_EQ(e.line(), 0);
        EXPECT_NE(e.problem().find("não pode ser lido"), std::string::npos) << e.what();
    }
}

TEST_F(ConfigFiles, SaveRoundTripsAndIsPrivateToOwner) {
    rt::Config config;
    config.set("drives", "C", "/srv/c");
    config.set("mail", "password", "s3cr;t # x");
    config.set("", "top", "v");
    config.set("Drives", "c", "/srv/c2");  // same key, other spelling: replaced
    const auto path = dir_ / "new" / "launcher" / "launcher.conf";
    config.save(path.string());

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    const auto back = rt::Config::load(path.string());
    EXPECT_EQ(back.get("drives", "C"), "/srv/c2");
    EXPECT_EQ(back.get("mail", "password"), "s3cr;t # x");
    EXPECT_EQ(back.get("", "top"), "v");
    // Nothing left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(ConfigFiles, SaveOverAWorldReadableFileMakesItPrivate) {
    const auto path = dir_ / "launcher.conf";
    { std::ofstream(path) << "[mail]\npassword=old\n"; }
    fs::permissions(path, fs::perms::all);
    auto config = rt::Config::load(path.string());
    config.set("mail", "password", "new");
    config.save(path.string());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(rt::Config::load(path.string()).get("mail", "password"), "new");
}

TEST(ConfigPath, FollowsXdgConfigHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    EXPECT_EQ(rt::Config::defaultPath(), "/x/cfg/launcher/launcher.conf");
    ::setenv("HOME", "/home/clerk", 1);
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(rt::Config::defaultPath(), "/home/clerk/.config/launcher/launcher.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(rt::Config::defaultPath(), "/home/clerk/.config/launcher/launcher.conf");

    if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace

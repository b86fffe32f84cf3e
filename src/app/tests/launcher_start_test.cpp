// The launcher started as a person starts it from a terminal, an ssh session or cron: the usage
// and the version without a display, options it does not know, no display at all, and a
// launcher.conf it cannot use. Exit statuses and the lines on stderr are what scripts and people
// read, so they are checked as written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "launcher_process.h"

namespace {

namespace fs = std::filesystem;

using app_test::runLauncher;

class LauncherStart : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("launcher_start_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        install_ = root_ / "sistema";
        config_ = root_ / "config";
        conf_ = config_ / "launcher" / "launcher.conf";
        fs::remove_all(root_);
        fs::create_directories(install_);
        fs::create_directories(root_ / "config" / "launcher");
    }
    void TearDown() override { fs::remove_all(root_); }

    void writeConf(const std::string& text) { std::ofstream(conf_) << text; }

    // No display of any kind, the settings of this test only.
    std::vector<std::string> noDisplay(std::vector<std::string> more = {}) const {
        more.insert(more.end(),
                    {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_CONFIG_HOME=" + config_.string(),
                     "XDG_DATA_HOME=" + (root_ / "data").string()});
        return more;
    }

    fs::path root_, install_, config_, conf_;
};

TEST_F(LauncherStart, HelpAndVersionNeedNoDisplayNorGoodSettings) {
    writeConf("[drives]\nD=relativa\n");  // not even read
    for (const char* option : {"--help", "-h"}) {
        const app_test::LauncherResult r = runLauncher(install_, {option}, noDisplay());
        EXPECT_EQ(r.status, 0) << option << "\n" << r.err;
        EXPECT_EQ(r.err, "") << option;
        for (const char* said :
             {"Usage: launcher ", "launcher --call NAME", "  KORVALIS ", "  INDEXACAO ",
              "  EXPORTAMASTERMAQ ", "Exit status:", "  0  the window was closed",
              "the mail server accepted the message", "  1  with --call, the operation ended",
              "one line on stderr saying why", "no display",
              "  2  a missing or unknown NAME, an unknown option"})
            EXPECT_NE(r.out.find(said), std::string::npos) << option << ": " << said << "\n"
                                                           << r.out;
        // Where this workstation's settings are looked for, as the launcher would read them.
        EXPECT_NE(r.out.find("Settings: " + conf_.string() + "\n"), std::string::npos) << r.out;
    }
    const app_test::LauncherResult v = runLauncher(install_, {"--version"}, noDisplay());
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_TRUE(std::regex_match(v.out, std::regex("launcher [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << v.out;
    EXPECT_EQ(v.err, "");
    EXPECT_TRUE(fs::is_empty(install_));
}

TEST_F(LauncherStart, UnknownOptionsAndArgumentsAreRefusedWithStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{"--hepl"}, "launcher: unknown option \"--hepl\" (see launcher --help)\n"},
        {{"-platform", "offscreen"},
         "launcher: unknown option \"-platform\" (see launcher --help)\n"},
        {{"KORVALIS"}, "launcher: unexpected argument \"KORVALIS\" (see launcher --help)\n"},
        {{"--help", "--call"},
         "launcher: --help takes no further argument (see launcher --help)\n"},
        {{"--version", "x"},
         "launcher: --version takes no further argument (see launcher --help)\n"},
    };
    for (const Case& c : cases) {
        const app_test::LauncherResult r = runLauncher(install_, c.args, noDisplay());
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(fs::is_empty(install_));
}

// No display named, or one named that cannot be reached: one line that says so, status 1, and
// no core dump (Qt's own end would be SIGABRT, status 134).
TEST_F(LauncherStart, WithoutADisplayItSaysSoAndEnds) {
    const std::string said =
        "launcher: sem tela: não há exibição gráfica para a janela (DISPLAY ou WAYLAND_DISPLAY "
        "não definido ou inalcançável); inicie o lançador numa sessão gráfica\n";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
    };
    const Case cases[] = {
        {{}, noDisplay()},
        {{"--call", "KORVALIS"}, noDisplay()},
        {{}, noDisplay({"QT_QPA_PLATFORM=xcb"})},
        // A display that is named but has no server behind it: Qt itself finds out.
        {{},
         {"DISPLAY=:4093", "WAYLAND_DISPLAY=", "XDG_CONFIG_HOME=" + config_.string(),
          "XDG_DATA_HOME=" + (root_ / "data").string()}},
    };
    for (const Case& c : cases) {
        const app_test::LauncherResult r = runLauncher(install_, c.args, c.env, 60);
        EXPECT_EQ(r.status, 1) << r.err;
        ASSERT_GE(r.err.size(), said.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(install_));  // no Error.log, no work file
}

// A launcher.conf the launcher cannot use: the file, the line and what is wrong, in Portuguese,
// on stderr, and the end with status 1 at once where no window can be seen: without a display,
// and on the offscreen platform, where a box would wait for a click that never comes.
TEST_F(LauncherStart, ABadLauncherConfIsNamedWithItsLineAndEndsAtOnce) {
    writeConf("; estação do caixa\n[drives]\nC=" + (root_ / "c").string() + "\nD=dados\n");
    const std::string line = "launcher: Erro no arquivo de configuração " + conf_.string() +
                             ", linha 4: [drives] D=dados: a pasta precisa ser um caminho "
                             "absoluto, começando por /\n";
    for (const auto& env : {noDisplay(), noDisplay({"QT_QPA_PLATFORM=offscreen"})}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{}, std::vector<std::string>{"--call", "INDEXACAO"}}) {
            const app_test::LauncherResult r = runLauncher(install_, args, env, 60);
            EXPECT_EQ(r.status, 1) << r.err;
            // First, before anything Qt may say about its platform.
            EXPECT_EQ(r.err.substr(0, line.size()), line);
        }
    }
    // A launcher.conf that cannot be read at all: the file, and why.
    fs::remove(conf_);
    fs::create_directory(conf_);
    const app_test::LauncherResult r = runLauncher(install_, {}, noDisplay(), 60);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.rfind("launcher: Erro no arquivo de configuração " + conf_.string() +
                              ": o arquivo não pode ser lido (Is a directory)\n",
                          0),
              0u)
        << r.err;
    EXPECT_TRUE(fs::is_empty(install_));
}

}  // namespace

#include "launcher/remote_menu.h"

#include <thread>

#include "installation_fixture.h"

namespace launcher_test {
namespace {
using launcher::BUTTONMENU;
using launcher::MENUREMOTO;

TEST(ButtonMenu, AmpersandsTrimmingAndPaddingAlsoInTheCallersList) {
    Installation inst;
    std::vector<std::string> items = {"  Abrir  ", "&Já tem   ", "&Outro item longo   ", "x"};
    inst.ui.choiceAnswers = {3};
    EXPECT_EQ(BUTTONMENU(inst.ctx(), items), 3);
    // Trimmed when the ampersand is put in front; an item that has one is left alone.
    EXPECT_EQ(items,
              (std::vector<std::string>{"&Abrir", "&Já tem   ", "&Outro item longo   ", "&x"}));
    auto calls = inst.ui.callsOf("buttonmenu");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Menu de Opções");
    EXPECT_EQ(calls[0].width, 300);
    // Padded to the longest trimmed item, 17 characters ("&Outro item longo"), counting
    // characters, not bytes; trailing blanks past that length are dropped from the text shown.
    EXPECT_EQ(calls[0].items, (std::vector<std::string>{"&Abrir           ", "&Já tem          ",
                                                        "&Outro item longo", "&x               "}));
}

TEST(ButtonMenu, EscapeAndEmptyListGiveZero) {
    Installation inst;
    std::vector<std::string> none;
    inst.ui.choiceAnswers = {0};
    EXPECT_EQ(BUTTONMENU(inst.ctx(), none, "Título", 120), 0);
    auto calls = inst.ui.callsOf("buttonmenu");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].items.empty());
    EXPECT_EQ(calls[0].width, 120);
}

TEST(MenuRemoto, StartsTheChosenToolByBareNameWithoutWaiting) {
    struct Case {
        int choice;
        const char* started;  // nullptr: nothing
    };
    const Case cases[] = {
        {1, "SHOWMYPC.EXE"}, {2, "TEAMVIEW.EXE"}, {3, "AMMYY.EXE"}, {4, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Installation inst;
        for (const char* tool : {"SHOWMYPC.EXE", "TeamView.exe", "AMMYY.EXE"}) inst.program(tool);
        inst.ui.choiceAnswers = {c.choice};
        MENUREMOTO(inst.ctx());
        auto calls = inst.ui.callsOf("buttonmenu");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].title, "Opções de Acesso Remoto");
        EXPECT_EQ(calls[0].width, 250);
        EXPECT_EQ(calls[0].items,
                  (std::vector<std::string>{"&1 = Show My PC ", "&2 = Team Viewer",
                                            "&3 = Ammyy      ", "&4 = Desistir   "}));
        EXPECT_EQ(inst.ui.calls.size(), 1u);  // no message, whatever happens
        if (c.started) {
            auto lines = inst.logLines(1);
            ASSERT_EQ(lines.size(), 1u);
            Started s = parseLogLine(lines[0]);
            std::string name = fs::path(s.program).filename().string();
            EXPECT_TRUE(strcasecmp(name.c_str(), c.started) == 0) << name;
            EXPECT_EQ(s.cwd, inst.dir().string());
            EXPECT_EQ(s.argc, "0");
        } else {
            EXPECT_TRUE(inst.logLines(1, std::chrono::milliseconds(200)).empty());
        }
    }
}

TEST(MenuRemoto, MissingToolStartsNothingAndSaysNothing) {
    Installation inst;
    inst.ui.choiceAnswers = {2};
    MENUREMOTO(inst.ctx());
    EXPECT_EQ(inst.ui.calls.size(), 1u);
    EXPECT_TRUE(inst.logLines(1, std::chrono::milliseconds(200)).empty());
}

}  // namespace
}  // namespace launcher_test

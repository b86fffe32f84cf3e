// The caption each window gets under a window manager (openbox): a window whose template has
// no system menu (the remote-assistance menu, the transfer menu, the storage-unit and period
// dialogs, the wait window) gets no frame from the manager, whose captions always carry a
// close box and a window menu, and shows its own caption with the whole title and no button;
// the boxes with a system menu keep the manager's caption with its close box, without a
// maximise box, and are wide enough for the whole title beside the manager's buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <functional>

#include "gui/caption_frame.h"
#include "gui/qt_ui.h"
#include "wm_test_app.h"

namespace {

using wm_test::probe;
using wm_test::xWindow;

// A window shown through the Ui, named for the trace.
struct Case {
    const char* name;
    std::function<void(gui::QtUi&)> show;
};

struct Seen {
    QString title;
    std::vector<uint32_t> extents;
    std::set<std::string> actions;
    int width = 0;
    const gui::CaptionFrame* frame = nullptr;
    QString shownTitle;
    int captionButtons = -1;
};

Seen look(QWidget* w) {
    Seen s;
    s.title = w->windowTitle();
    s.extents = probe().frameExtents(xWindow(w));
    s.actions = probe().allowedActions(xWindow(w));
    s.width = w->width();
    s.frame = w->findChild<gui::CaptionFrame*>();
    if (s.frame) {
        s.shownTitle = s.frame->shownTitle();
        s.captionButtons = int(s.frame->captionBar()->findChildren<QAbstractButton*>().size());
    }
    return s;
}

// The width the manager's caption needs for the whole title beside its buttons: the title in
// a bold face of the desktop font (the manager's own is no larger), and each button about as
// wide as the caption is high (window menu, minimise, maximise, close).
int neededWidth(const Seen& s) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(s.title) + 4 * int(s.extents[2]);
}

void expectOwnCaption(const Seen& s) {
    ASSERT_EQ(s.extents.size(), 4u);
    EXPECT_EQ(s.extents[2], 0u) << "the manager drew a caption (with its buttons)";
    ASSERT_NE(s.frame, nullptr);
    EXPECT_EQ(s.shownTitle, s.title) << "the caption cuts the title";
    EXPECT_EQ(s.captionButtons, 0);
}

void expectManagerCaption(const Seen& s) {
    ASSERT_EQ(s.extents.size(), 4u);
    EXPECT_GT(s.extents[2], 0u) << "no caption from the manager";
    EXPECT_TRUE(s.actions.count("CLOSE"));
    EXPECT_FALSE(s.actions.count("MAXIMIZE_HORZ")) << "a maximise box";
    EXPECT_GE(s.width, neededWidth(s)) << "too narrow for the title beside the buttons";
}

class TitleBarWm : public ::testing::Test {
  protected:
    void SetUp() override {
        owner.setWindowTitle(QStringLiteral("Sistemas"));
        owner.showMaximized();
    }
    // Shows a modal window through the Ui, looks at it once the manager has taken it on, and
    // closes it with Esc.
    Seen lookAtModal(const std::function<void(gui::QtUi&)>& show) {
        gui::QtUi ui(&owner);
        Seen seen;
        wm_test::whenFramed([&](QWidget* w) {
            seen = look(w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        show(ui);
        return seen;
    }
    QMainWindow owner;
};

TEST_F(TitleBarWm, WindowsWithoutASystemMenuDrawTheirOwnCaption) {
    const Case cases[] = {
        {"remote-assistance menu",
         [](gui::QtUi& ui) {
             ui.buttonMenu({"&1 = Show My PC  ", "&2 = Team Viewer", "&3 = Ammyy       ",
                            "&4 = Desistir    "},
                           "Opções de Acesso Remoto", 250);
         }},
        {"storage unit",
         [](gui::QtUi& ui) {
             int unit = 2;
             ui.tipoMidia(unit);
         }},
        {"transfer menu", [](gui::QtUi& ui) { ui.menuTransBoff(); }},
        {"period",
         [](gui::QtUi& ui) {
             rt::Date a = rt::Date::fromYmd(2024, 3, 1), b = rt::Date::fromYmd(2024, 3, 31);
             ui.periodo(a, b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOwnCaption(lookAtModal(c.show));
    }

    // The wait window too: the user cannot close it, so its caption offers nothing to press.
    gui::QtUi ui(&owner);
    Seen seen;
    ui.waitWindow("Copiando arquivo .\\BIL\\CADCLI.DBF para E:\\BACKUPVD\\BIL\\CADCLI.DBF",
                  "Aguarde", [&] {
                      QWidget* w = QApplication::activeModalWidget();
                      ASSERT_NE(w, nullptr);
                      ASSERT_TRUE(wm_test::waitUntil([&] { return wm_test::managed(xWindow(w)); }));
                      seen = look(w);
                  });
    SCOPED_TRACE("wait window");
    expectOwnCaption(seen);
}

TEST_F(TitleBarWm, BoxesKeepTheManagersCaptionWithTheWholeTitle) {
    const Case cases[] = {
        // The accounting export's refused address, titled with the address as typed.
        {"refused address",
         [](gui::QtUi& ui) {
             ui.msgStop("Endereço de e-mail inválido.",
                        "contabil.escritorio.central.exemplo-contabilidade.com.br");
         }},
        {"question",
         [](gui::QtUi& ui) {
             ui.yesNo("Confirma backup para a pasta E:\\ ?", "Confirmação", false);
         }},
        {"alert", [](gui::QtUi& ui) { ui.alert("if file( \"AMMYY.EXE\" )"); }},
        {"one value",
         [](gui::QtUi& ui) {
             std::string letter = "E";
             ui.dlgGet("Confirme", "Letra do Pen-Drive (USB)", letter, "!", false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectManagerCaption(lookAtModal(c.show));
    }
}

}  // namespace

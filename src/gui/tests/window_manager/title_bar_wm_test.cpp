// The caption each window gets under a window manager (openbox): a window whose template has
// no system menu (the remote-assistance menu, the transfer menu, the storage-unit and period
// dialogs, the wait window) gets no frame from the manager, whose captions always carry a
// close box and a window menu, and shows its own caption with the whole title and no button;
// the boxes with a system menu keep the manager's caption with its close box and window menu
// and no maximise box, are wide enough for the whole title beside the manager's
// buttons, and are still modal, centred, in front of the main window and its floating bar, and
// given the keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gui/button_bar.h"
#include "gui/caption_frame.h"
#include "gui/main_window.h"
#include "gui/qt_ui.h"
#include "wm_test_app.h"

namespace {

using wm_test::probe;
using wm_test::stackPosition;
using wm_test::waitUntil;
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
    // The width the server holds: Qt's own may still be one of a configure event it has not
    // caught up with.
    s.width = probe().geometry(xWindow(w)).width();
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
    // Openbox offers an action for each button it draws. It gives every dialog a minimise box
    // whatever the window asks for (only a misnamed window type would take it away), so that one
    // is not looked at here.
    EXPECT_TRUE(s.actions.count("CLOSE"));
    EXPECT_FALSE(s.actions.count("MAXIMIZE_HORZ") || s.actions.count("MAXIMIZE_VERT"))
        << "a maximise box";
    EXPECT_GE(s.width, neededWidth(s)) << "too narrow for the title beside the buttons";
}

// Shows a box through a Ui owned by `owner` (none for an operation called from outside) and
// checks, once the manager has taken it on, that it is the window the user works in: active,
// modal, in front of the main window and its floating bar, near the middle of the screen,
// closed by an Esc typed at the keyboard (which reaches only the window with the keyboard
// focus), and the launcher's windows given the keyboard back after it.
Seen lookAtBox(gui::MainWindow* owner, const std::function<void(gui::QtUi&)>& show) {
    gui::QtUi ui(owner);
    Seen seen;
    wm_test::whenFramed([&](QWidget* w) {
        seen = look(w);
        const xcb_window_t box = xWindow(w);
        EXPECT_TRUE(waitUntil([&] {
            return probe().activeWindow() == box && QApplication::activeWindow() == w;
        })) << "the box is not the active window";
        EXPECT_TRUE(probe().state(box).count("MODAL"));
        if (owner) {
            EXPECT_GT(stackPosition(box), stackPosition(xWindow(owner))) << "behind the window";
            EXPECT_GT(stackPosition(box), stackPosition(xWindow(owner->buttonBar())))
                << "behind the floating bar";
        }
        const QPoint centre = probe().geometry(box).center();
        const QRect screen = probe().screen();
        EXPECT_LE(std::abs(centre.x() - screen.center().x()), screen.width() / 8) << centre.x();
        EXPECT_LE(std::abs(centre.y() - screen.center().y()), screen.height() / 8) << centre.y();
        EXPECT_EQ(wm_test::session().run({"xdotool", "key", "Escape"}), 0);
        if (!waitUntil([&] { return !w->isVisible(); })) {
            ADD_FAILURE() << "an Esc typed did not reach the box";
            w->close();
        }
    });
    show(ui);
    if (owner) {
        // Back to the main window, or to its floating bar when the manager had given the bar
        // the keyboard before.
        EXPECT_TRUE(waitUntil([&] {
            const xcb_window_t active = probe().activeWindow();
            return active == xWindow(owner) || active == xWindow(owner->buttonBar());
        })) << "the launcher did not get the keyboard back";
    }
    return seen;
}

// The boxes and dialogs with a system menu.
const std::vector<Case>& boxes() {
    static const std::vector<Case> cases = {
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
        {"payroll version", [](gui::QtUi& ui) { ui.payWinDos(); }},
        {"error",
         [](gui::QtUi& ui) {
             rt::Error e;
             e.subsystem = "DBFCDX";
             e.genCode = rt::gencode::kOpen;
             e.description = "Open error";
             e.fileName = ".\\BIL\\CADCLI.DBF";
             e.canRetry = true;
             ui.errorDialog(e);
         }},
    };
    return cases;
}

class TitleBarWm : public ::testing::Test {
  protected:
    // The main window as the start-up leaves it with twelve buttons: maximised, its bar a
    // floating tool window in front of it.
    void SetUp() override {
        owner.createWindow("Sistemas", "");
        owner.createButtonBar(100, 60);
        for (int i = 1; i <= 12; ++i)
            owner.addButton({"BOTAO" + std::to_string(i), "Botão " + std::to_string(i), "",
                             launcher::ButtonAction::RunModule, "X.EXE"},
                            [] {});
        owner.floatButtonBar();
        // The main window shows its bar again once it is on the screen itself; the boxes come
        // after that, or the bar shown again would go in front of the first one.
        int barShown = 0;
        QObject::connect(owner.buttonBar()->windowHandle(), &QWindow::visibleChanged, &owner,
                         [&](bool visible) { barShown += visible; });
        owner.showMaximized({});
        ASSERT_TRUE(waitUntil([&] {
            return barShown > 0 && wm_test::managed(xWindow(owner.buttonBar())) &&
                   probe().state(xWindow(&owner)).count("MAXIMIZED_VERT") &&
                   stackPosition(xWindow(owner.buttonBar())) > stackPosition(xWindow(&owner));
        })) << "the main window and its floating bar as the start-up leaves them";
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
    gui::MainWindow owner;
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
    for (const Case& c : boxes()) {
        SCOPED_TRACE(c.name);
        expectManagerCaption(lookAtBox(&owner, c.show));
    }
}

// An operation called from outside shows its boxes with no main window to own them.
TEST(TitleBarWmWithoutOwner, BoxesKeepTheManagersCaptionAndTheKeyboard) {
    for (const Case& c : boxes()) {
        SCOPED_TRACE(c.name);
        expectManagerCaption(lookAtBox(nullptr, c.show));
    }
}

}  // namespace

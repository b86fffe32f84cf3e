// A docked bar under a window manager at 1024x768: sixteen buttons docked at the left (from the
// floating bar's dock menu) fit the maximised window, which stays maximised; every button, the
// exit button among them, and the message bar stay on the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "gui/button_bar.h"
#include "gui/main_window.h"
#include "gui/message_bar.h"
#include "launcher/startup.h"
#include "temp_installation.h"
#include "wm_test_app.h"

namespace {

using wm_test::probe;
using wm_test::waitUntil;
using wm_test::xWindow;

QRect onScreen(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

TEST(DockedBarWm, SixteenButtonsDockedAtTheLeftFitTheMaximisedWindow) {
    gui_test::TempInstallation inst;
    for (const char* p :
         {"XEQP.EXE", "XSHOP.EXE", "XWKO.EXE", "XFRB.EXE", "XPUR.EXE", "XSTK.EXE", "XBIL.EXE",
          "XSVB.EXE", "XAPY.EXE", "XARC.EXE", "XBNK.EXE", "XHRS.EXE", "XCUS.EXE"})
        inst.touch(p);
    Context ctx = inst.context(inst.ui);
    gui::MainWindow window;
    QTimer::singleShot(0, &window, [&] {
        gui::ButtonBar* bar = window.buttonBar();
        ASSERT_EQ(bar->buttons().size(), 16);
        ASSERT_TRUE(
            waitUntil([&] { return probe().state(xWindow(&window)).count("MAXIMIZED_VERT") > 0; }));
        std::unique_ptr<QMenu> menu(bar->makeDockMenu(nullptr));
        for (QAction* a : menu->actions())
            if (a->objectName() == "dockLeft") a->trigger();
        ASSERT_FALSE(bar->isFloating());

        const QRect screen = probe().screen();
        auto fits = [&] {
            const auto state = probe().state(xWindow(&window));
            if (!state.count("MAXIMIZED_VERT") || !state.count("MAXIMIZED_HORZ")) return false;
            const QRect client = probe().geometry(xWindow(&window));
            if (!screen.contains(client)) return false;
            for (const QToolButton* b : bar->buttons())
                if (!b->isVisible() || !client.contains(onScreen(b))) return false;
            return client.contains(onScreen(window.messageBar()));
        };
        EXPECT_TRUE(waitUntil(fits))
            << "window " << probe().geometry(xWindow(&window)).height()
            << " px high, exit button at " << onScreen(bar->buttons().back()).bottom();
        EXPECT_GE(bar->columns(), 2);
        window.closeWindow();
    });
    launcher::MAIN(ctx, window);
}

}  // namespace

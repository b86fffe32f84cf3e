// The floating bar under a window manager (openbox): a tool window owned by the main window,
// which the manager keeps in front of the maximised main window after the start and after a
// click on the main window, whether the manager ran before the launcher, came after its windows
// or was restarted while they were shown. The stacking order is the one the manager reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <string>

#include "gui/button_bar.h"
#include "gui/main_window.h"
#include "launcher/startup.h"
#include "temp_installation.h"
#include "wm_test_app.h"

namespace {

using wm_test::probe;
using wm_test::stackPosition;
using wm_test::waitUntil;
using wm_test::xWindow;

// Thirteen module programs: with remote assistance, backup and exit, sixteen buttons.
void installSixteenButtons(const gui_test::TempInstallation& inst) {
    for (const char* p :
         {"XEQP.EXE", "XSHOP.EXE", "XWKO.EXE", "XFRB.EXE", "XPUR.EXE", "XSTK.EXE", "XBIL.EXE",
          "XSVB.EXE", "XAPY.EXE", "XARC.EXE", "XBNK.EXE", "XHRS.EXE", "XCUS.EXE"})
        inst.touch(p);
}

bool inFront(const QWidget* bar, const QWidget* main) {
    const int b = stackPosition(xWindow(bar)), m = stackPosition(xWindow(main));
    return b >= 0 && m >= 0 && b > m;
}

// Counts the presses that reach the main window, so a click is known to have been handled.
class PressCounter : public QObject {
  public:
    explicit PressCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == window_)
            ++presses;
        return false;
    }

  private:
    QWidget* window_;
};

// How the window manager came to the launcher's windows.
enum class Manager { RunningFirst, StartedAfterTheWindows, RestartedWhileRunning };

bool inFrontOnceStarted(gui::MainWindow& window) {
    return waitUntil([&] {
        return probe().state(xWindow(&window)).count("MAXIMIZED_VERT") &&
               inFront(window.buttonBar(), &window);
    });
}

void checkBarInFront(gui::MainWindow& window, Manager manager) {
    gui::ButtonBar* bar = window.buttonBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isFloating());
    if (manager == Manager::StartedAfterTheWindows) {
        ASSERT_TRUE(waitUntil([&] {
            return window.windowHandle() && window.windowHandle()->isExposed() &&
                   bar->windowHandle() && bar->windowHandle()->isExposed();
        }));
        ASSERT_TRUE(wm_test::session().startWindowManager());
    }
    EXPECT_TRUE(inFrontOnceStarted(window))
        << "after the start: bar at " << stackPosition(xWindow(bar)) << ", main window at "
        << stackPosition(xWindow(&window));
    if (manager == Manager::RestartedWhileRunning) {
        wm_test::session().stopWindowManager();
        ASSERT_TRUE(wm_test::session().startWindowManager());
        EXPECT_TRUE(inFrontOnceStarted(window))
            << "after the manager's restart: bar at " << stackPosition(xWindow(bar))
            << ", main window at " << stackPosition(xWindow(&window));
    }

    // A click on the main window beside the bar: the manager raises the main window, and its
    // tool window with it.
    PressCounter counter(&window);
    const QRect barArea = bar->frameGeometry();
    const QPoint spot(std::max(barArea.right() + 100, 600), 400);
    wm_test::clickAt(spot.x(), spot.y());
    ASSERT_TRUE(waitUntil([&] { return counter.presses > 0; })) << "the click did not arrive";
    EXPECT_TRUE(waitUntil([&] { return inFront(bar, &window); }))
        << "after a click: bar at " << stackPosition(xWindow(bar)) << ", main window at "
        << stackPosition(xWindow(&window));
    EXPECT_TRUE(waitUntil([&] { return probe().activeWindow() == xWindow(&window); }));
    // The main window keeps every button of its frame.
    const auto actions = probe().allowedActions(xWindow(&window));
    for (const char* a : {"CLOSE", "MINIMIZE", "MAXIMIZE_HORZ"}) EXPECT_TRUE(actions.count(a)) << a;
}

class FloatingBarWm : public ::testing::TestWithParam<Manager> {};

TEST_P(FloatingBarWm, StaysInFrontOfTheMainWindowAfterTheStartAndAfterAClick) {
    const Manager manager = GetParam();
    gui_test::TempInstallation inst;
    installSixteenButtons(inst);
    Context ctx = inst.context(inst.ui);
    gui::MainWindow window;
    if (manager == Manager::StartedAfterTheWindows) wm_test::session().stopWindowManager();
    QTimer::singleShot(0, &window, [&] {
        checkBarInFront(window, manager);
        window.closeWindow();
    });
    launcher::MAIN(ctx, window);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FloatingBarWm,
                         ::testing::Values(Manager::RunningFirst, Manager::StartedAfterTheWindows,
                                           Manager::RestartedWhileRunning),
                         [](const auto& info) -> std::string {
                             switch (info.param) {
                                 case Manager::RunningFirst:
                                     return "RunningFirst";
                                 case Manager::StartedAfterTheWindows:
                                     return "StartedAfterTheWindows";
                                 default:
                                     return "RestartedWhileRunning";
                             }
                         });

}  // namespace

// The start-up with the real main window offscreen on a temporary installation: the window
// shown maximised with the installation's buttons, a module button starting its program in its
// data directory, the exit button ending the loop, and the program's end unwinding out of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "gui/button_bar.h"
#include "gui/main_window.h"
#include "launcher/startup.h"
#include "support/fake_ui.h"
#include "temp_installation.h"

namespace {

namespace fs = std::filesystem;

void ensureApp() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

using Installation = gui_test::TempInstallation;

class StartupWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ensureApp(); }
};

TEST_F(StartupWindowTest, ModuleButtonStartsItsProgramAndExitEndsTheLoop) {
    Installation inst;
    inst.program("XBIL.EXE");
    Context ctx = inst.context(inst.ui);
    gui::MainWindow window;
    bool shown = false;
    std::string started;
    QTimer::singleShot(0, &window, [&] {
        shown = window.isVisible() && (window.windowState() & Qt::WindowMaximized);
        auto* bil = window.findChild<QToolButton*>("buttonBILPROD");
        ASSERT_NE(bil, nullptr);
        EXPECT_EQ(bil->accessibleName(), "Faturamento Produtos");
        bil->click();
        started = inst.waitForLog();
        window.findChild<QToolButton*>("buttonENCERRAR")->click();
    });
    launcher::MAIN(ctx, window);
    EXPECT_TRUE(shown);
    EXPECT_EQ(started, "XBIL.EXE|" + (inst.dir() / "BIL").string());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(fs::current_path(), inst.dir());
    EXPECT_EQ(window.buttonBar(), nullptr) << "released at shut-down";
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Sistemas - Vordana Informática"));
}

TEST_F(StartupWindowTest, TwelveButtonsShowTheFloatingBarBeforeTheWindow) {
    Installation inst;
    for (const char* p : {"XEQP.EXE", "XWKO.EXE", "XFRB.EXE", "XPUR.EXE", "XSTK.EXE", "XBIL.EXE",
                          "XSVB.EXE", "XAPY.EXE", "XARC.EXE"})
        inst.touch(p);
    // With the remote tools that makes 9 + remote + backup + exit = 12 buttons.
    Context ctx = inst.context(inst.ui);
    gui::MainWindow window;
    bool floating = false;
    int columns = 0;
    QTimer::singleShot(0, &window, [&] {
        floating = window.buttonBar()->isFloating() && window.buttonBar()->isVisible();
        columns = window.buttonBar()->columns();
        window.closeWindow();
    });
    launcher::MAIN(ctx, window);
    EXPECT_TRUE(floating);
    EXPECT_EQ(columns, 2);
}

TEST_F(StartupWindowTest, ProgramEndInsideAButtonUnwindsToTheCaller) {
    struct EndingUi : testing_support::FakeUi {
        int payWinDos() override { throw rt::ProgramExit("quit"); }
    };
    Installation inst;
    for (const char* p : {"PAYROLL.EXE", "XPAY.EXE", "ZPAY.EXE"}) inst.touch(p);
    EndingUi ui;
    Context ctx = inst.context(ui);
    gui::MainWindow window;
    QTimer::singleShot(0, &window,
                       [&] { window.findChild<QToolButton*>("buttonPAYROLL")->click(); });
    EXPECT_THROW(launcher::MAIN(ctx, window), rt::ProgramExit);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(fs::current_path(), inst.dir());
}

}  // namespace

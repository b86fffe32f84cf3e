// The start-up with the real main window offscreen on a temporary installation: the window
// shown maximised with the installation's buttons, a module button starting its program in its
// data directory, the exit button ending the loop, and the program's end unwinding out of it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/button_bar.h"
#include "gui/main_window.h"
#include "launcher/startup.h"
#include "platform/context/context.h"
#include "platform/os/drive_table.h"
#include "support/fake_ui.h"

namespace {

namespace fs = std::filesystem;

void ensureApp() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// A temporary installation the process stands in, with module programs that log their start.
class Installation {
  public:
    Installation() {
        std::string tmpl = (fs::temp_directory_path() / "launcher-window-XXXXXX").string();
        base_ = fs::canonical(mkdtemp(tmpl.data()));
        dir_ = base_ / "inst";
        fs::create_directories(dir_);
        fs::create_directories(base_ / "c");
        previous_ = fs::current_path();
        fs::current_path(dir_);
        config_ = rt::Config::parse("[drives]\nC=" + (base_ / "c").string() + "\n");
        os_ = std::make_unique<os::System>(os::DriveTable::fromConfig(config_), netErr_);
        os_->setLauncherDir(base_.string());
        db_ = std::make_unique<dbf::WorkAreas>(*os_, errors_, netErr_);
        for (const char* tool : {"AMMYY.EXE", "SHOWMYPC.EXE", "TEAMVIEW.EXE"}) touch(tool);
    }
    ~Installation() {
        db_->closeAll();
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(base_, ec);
    }
    void touch(const std::string& name) const { std::ofstream(dir_ / name) << "x"; }
    void program(const std::string& name) const {
        std::ofstream(dir_ / name) << "#!/bin/sh\necho \"$(basename \"$0\")|$(pwd -P)\" >> '"
                                   << (base_ / "log").string() << "'\n";
        fs::permissions(dir_ / name, fs::perms::owner_all);
    }
    std::string waitForLog() const {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(base_ / "log");
            std::string line;
            if (std::getline(in, line)) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    Context context(rt::Ui& ui) {
        return Context{ui, errors_, vars_, netErr_, *os_, *db_, config_};
    }
    const fs::path& dir() const { return dir_; }
    testing_support::FakeUi ui;

  private:
    fs::path base_, dir_, previous_;
    rt::Config config_;
    rt::NetworkError netErr_;
    rt::ErrorHandler errors_{ui};
    rt::MemVars vars_;
    std::unique_ptr<os::System> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
};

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

#include "wm_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace wm_test {

namespace {

XSession* gSession = nullptr;
XProbe* gProbe = nullptr;

// One X session with its window manager and one QApplication for the whole test process
// (ctest runs each test in a process of its own), made before the first test.
class WmEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        session_ = std::make_unique<XSession>(1024, 768);
        ASSERT_FALSE(session_->display().empty());
        gSession = session_.get();
        probe_ = std::make_unique<XProbe>(session_->display());
        ASSERT_TRUE(probe_->connected());
        gProbe = probe_.get();
        ASSERT_TRUE(session_->startWindowManager());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", session_->display().c_str());
        // As on a workstation set to no language at all, as the offscreen tests run.
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        static int argc = 1;
        static char name[] = "gui_wm_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app_.reset();
        gProbe = nullptr;
        probe_.reset();
        gSession = nullptr;
        session_.reset();
    }

  private:
    std::unique_ptr<XSession> session_;
    std::unique_ptr<XProbe> probe_;
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WmEnvironment);

}  // namespace

XSession& session() {
    return *gSession;
}

XProbe& probe() {
    return *gProbe;
}

bool waitUntil(const std::function<bool()>& condition, int seconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > seconds * 1000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

xcb_window_t xWindow(const QWidget* window) {
    return xcb_window_t(window->window()->winId());
}

void clickAt(int x, int y) {
    // XTest events reach the server in order, so the click lands where the pointer was moved
    // (xdotool's --sync would wait for a move, and there is none when the pointer is there).
    EXPECT_EQ(
        session().run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}),
        0)
        << "xdotool (is the xdotool package installed?)";
}

bool managed(xcb_window_t window) {
    // Frame extents alone do not tell: a manager answers _NET_REQUEST_FRAME_EXTENTS (which Qt
    // sends before mapping) for a window it has not taken on yet. The allowed actions and the
    // place in the stacking list come with the taking on.
    const auto order = probe().stacking();
    return std::find(order.begin(), order.end(), window) != order.end() &&
           !probe().frameExtents(window).empty() && !probe().allowedActions(window).empty();
}

int stackPosition(xcb_window_t window) {
    const auto order = probe().stacking();
    const auto at = std::find(order.begin(), order.end(), window);
    return at == order.end() ? -1 : int(at - order.begin());
}

std::string describe(const QWidget* window) {
    if (!window) return "no window";
    const xcb_window_t w = xWindow(window);
    const auto order = probe().stacking();
    std::string text = std::string(window->isVisible() ? "visible" : "hidden") + ", " +
                       (std::find(order.begin(), order.end(), w) != order.end() ? "" : "not ") +
                       "stacked, " + std::to_string(probe().frameExtents(w).size()) +
                       " frame extents, " + std::to_string(probe().allowedActions(w).size()) +
                       " allowed actions";
    return text;
}

void whenFramed(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* modal = nullptr;
        const bool framed = waitUntil([&] {
            modal = QApplication::activeModalWidget();
            return modal && modal->isVisible() && managed(xWindow(modal));
        });
        EXPECT_TRUE(framed) << "no modal window taken on by the window manager ("
                            << probe().windowManager()
                            << "): " << (modal ? modal->objectName().toStdString() : "none") << ", "
                            << describe(modal);
        if (framed) {
            step(modal);
        } else if (modal) {
            modal->close();
        }
    });
}

}  // namespace wm_test

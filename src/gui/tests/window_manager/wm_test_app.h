#pragma once
// The GUI tests that need a window manager: one X session per test process (Xvfb at 1024x768
// with openbox), the QApplication on it through the xcb platform, and waits that keep the
// application's events flowing while they look for a condition.
#include <QString>
#include <functional>
#include <string>

#include "x_probe.h"
#include "x_session.h"

class QWidget;

namespace wm_test {

XSession& session();
XProbe& probe();

// Processes events until `condition` holds; false when it still does not after `seconds`.
bool waitUntil(const std::function<bool()>& condition, int seconds = 60);

// The X window of a top-level widget.
xcb_window_t xWindow(const QWidget* window);

// True once the window manager has taken `window` on: framed, with its allowed actions, in its
// stacking list.
bool managed(xcb_window_t window);

// Where `window` stands in the stacking order the manager reports (bottom first), or -1.
int stackPosition(xcb_window_t window);

// What the manager reports of a window, for a failure's message.
std::string describe(const QWidget* window);

// A left click at a point of the screen, as a user makes it.
void clickAt(int x, int y);

// Runs `step` on the modal widget once the window manager has taken it on, inside the modal
// loop, as gui_test::whenModal does offscreen.
void whenFramed(std::function<void(QWidget*)> step);

}  // namespace wm_test

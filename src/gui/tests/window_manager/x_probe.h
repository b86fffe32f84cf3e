#pragma once
// Reads what the window manager tells about the windows, over a connection of its own to the
// test's X server: the stacking order it reports (_NET_CLIENT_LIST_STACKING, bottom first), the
// active window, each window's frame extents, allowed actions and state, its place on the
// screen, and which manager runs. Every read is a round trip, so it sees what the server holds
// now.
#include <xcb/xcb.h>

#include <QRect>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace wm_test {

class XProbe {
  public:
    explicit XProbe(const std::string& display);
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool connected() const { return connection_ != nullptr; }
    xcb_window_t root() const { return root_; }

    // The name the running window manager gives itself ("Openbox"), empty when none runs.
    std::string windowManager();
    // Maps a small window of its own and waits (at most `seconds`) until the window manager has
    // taken it on; the window is destroyed again. A manager that has only just named itself
    // may still be starting, and a window mapped then may never be taken on: then another is
    // tried.
    bool managerTakesWindowsOn(int seconds);

    std::vector<xcb_window_t> stacking();  // managed windows, bottom first
    xcb_window_t activeWindow();
    // Left, right, top and bottom; empty while the manager has not framed the window.
    std::vector<uint32_t> frameExtents(xcb_window_t window);
    // Atom names without their prefix: "CLOSE", "MINIMIZE", "MAXIMIZE_HORZ", ...
    std::set<std::string> allowedActions(xcb_window_t window);
    // "MAXIMIZED_VERT", "MODAL", ...
    std::set<std::string> state(xcb_window_t window);
    // The window's client area in screen coordinates.
    QRect geometry(xcb_window_t window);
    QRect screen();

  private:
    xcb_atom_t atom(const char* name);
    std::string atomName(xcb_atom_t atom);
    std::vector<uint32_t> property32(xcb_window_t window, const char* name);
    std::set<std::string> atomNames(xcb_window_t window, const char* property,
                                    const std::string& prefix);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

}  // namespace wm_test

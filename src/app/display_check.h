#pragma once
// Whether the window system can be reached, asked before Qt starts: Qt ends the process with a
// core dump when it cannot connect to a display, and an ssh session or a cron job has none.
// configured() reads only the environment; StartGuard turns a display that is named but cannot
// be reached into the same plain message and exit status 1 while the application is made.
#include <QtGlobal>
#include <string>

namespace app {

class DisplayCheck {
  public:
    // True when Qt's platform needs no display (offscreen, vnc ...) or the one it needs is named
    // ($DISPLAY for X11, $WAYLAND_DISPLAY for Wayland).
    static bool configured();
    // After the application exists: whether its windows reach a person's screen (offscreen and
    // minimal show nothing, so a box there would wait for ever).
    static bool visible();
    // What stderr says when there is no display (after "launcher: ").
    static std::string message();

    // While alive, Qt's fatal end at start (the platform plugin failing to connect) prints its
    // own words and message(), then ends the process with status 1 instead of a core dump.
    class StartGuard {
      public:
        StartGuard();
        ~StartGuard();
        StartGuard(const StartGuard&) = delete;
        StartGuard& operator=(const StartGuard&) = delete;

      private:
        QtMessageHandler previous_;
    };
};

}  // namespace app

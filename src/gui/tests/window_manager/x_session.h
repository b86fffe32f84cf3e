#pragma once
// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), one
// screen of the given size at 24 bits, and the openbox window manager on it, which a test may
// stop and start again (to see the windows managed by a manager that came after them). Both
// programs end with the session, and with the test process should it die first. Waits are
// for conditions, each with a generous limit, so a loaded machine only makes them slower.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wm_test {

class XSession {
  public:
    XSession(int width, int height);  // starts Xvfb; fails the test when it cannot
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }  // ":N"

    // Starts openbox with its stock settings and returns once it takes windows on; false (with
    // the test failed) when it did not within the limit.
    bool startWindowManager();
    // Ends openbox (its windows go back to the bare server) and waits for its end.
    void stopWindowManager();

    // Runs an X tool (xdotool, for instance) on this display and waits for its exit status.
    int run(const std::vector<std::string>& argv) const;

  private:
    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    std::string display_;
    std::filesystem::path dir_;  // the window manager's empty settings folder and the logs
};

}  // namespace wm_test

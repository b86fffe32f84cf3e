#include "x_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "x_probe.h"

extern char** environ;

namespace wm_test {

namespace fs = std::filesystem;

namespace {

constexpr auto kLimit = std::chrono::seconds(60);

// Starts `argv` with `extraEnv` added to ours; its output goes to `log`, and `keepFd` (when not
// -1) reaches it as descriptor 3. The child is killed should the test process die first.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const fs::path& log, int keepFd = -1) {
    // Everything is made before fork: the child only calls what is safe there.
    std::vector<std::string> envStrings = extraEnv;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp, args;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = argv;
    for (auto& a : argStrings) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    if (keepFd >= 0) {
        if (keepFd == 3)
            fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
        else
            dup2(keepFd, 3);
    }
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

// Waits for `pid` at most `limit`, then kills it; true when it ended by itself.
bool reap(pid_t pid, std::chrono::milliseconds limit, int* status = nullptr) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int s = 0;
    while (waitpid(pid, &s, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &s, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (status) *status = s;
    return true;
}

}  // namespace

XSession::XSession(int width, int height) {
    std::string tmpl = (fs::temp_directory_path() / "launcher-x-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    fs::create_directories(dir_ / "config");

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for Xvfb";
        return;
    }
    // -displayfd: Xvfb takes the first free display number and writes it once it accepts
    // connections, so neither a guessed number nor a sleep is needed.
    xvfb_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                   "-noreset"},
                  {}, dir_ / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + kLimit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1) break;  // Xvfb ended without a display
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        ADD_FAILURE() << "Xvfb did not start (is the xvfb package installed?); see "
                      << (dir_ / "xvfb.log");
        return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

XSession::~XSession() {
    stopWindowManager();
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        reap(xvfb_, std::chrono::seconds(20));
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

bool XSession::startWindowManager() {
    if (display_.empty()) return false;
    // An empty settings folder of its own: openbox takes its stock rc.xml, whatever the
    // machine's user has set up.
    wm_ = spawn({"openbox", "--sm-disable"},
                {"DISPLAY=" + display_, "XDG_CONFIG_HOME=" + (dir_ / "config").string()},
                dir_ / "openbox.log");
    XProbe probe(display_);
    const auto until = std::chrono::steady_clock::now() + kLimit;
    while (std::chrono::steady_clock::now() < until) {
        // Named on the root window, openbox is still starting: a window mapped now may never
        // be taken on. It is ready once it has taken on one of ours.
        if (probe.windowManager() == "Openbox") {
            if (probe.managerTakesWindowsOn(60)) return true;
            ADD_FAILURE() << "openbox takes no window on; see " << (dir_ / "openbox.log");
            return false;
        }
        int status = 0;
        if (waitpid(wm_, &status, WNOHANG) == wm_) {
            wm_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "openbox did not start (is the openbox package installed?); see "
                  << (dir_ / "openbox.log");
    return false;
}

void XSession::stopWindowManager() {
    if (wm_ <= 0) return;
    kill(wm_, SIGTERM);
    if (!reap(wm_, std::chrono::seconds(20))) ADD_FAILURE() << "openbox did not end on SIGTERM";
    wm_ = -1;
}

int XSession::run(const std::vector<std::string>& argv) const {
    const pid_t pid = spawn(argv, {"DISPLAY=" + display_}, dir_ / "tools.log");
    int status = 0;
    if (!reap(pid, kLimit, &status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace wm_test

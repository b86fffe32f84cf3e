#pragma once
// The launcher run as a process for the `--call` tests: in a given directory, with extra
// environment (the display, preloaded answer hooks, the settings folder), its stderr kept.
#include <filesystem>
#include <string>
#include <vector>

namespace app_test {

struct LauncherResult {
    int status = -1;  // exit status, 128 + n when ended by signal n
    std::string err;  // what it wrote to stderr
    std::string out;  // what it wrote to stdout
};

// Runs the launcher in `cwd` with these arguments; the variables of `env` replace the test's own
// (an empty value stays set, empty), and LD_PRELOAD, XDG_CONFIG_HOME and QT_QPA_PLATFORM are
// never inherited. Waits at most `seconds`, then kills it and fails the test. Its stderr and
// stdout go through `cwd`/../launcher.err and launcher.out.
LauncherResult runLauncher(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, int seconds = 120);

// The launcher's own lines of `err` ("launcher: ..."), without what Qt may add there.
std::vector<std::string> launcherLines(const std::string& err);

// Checks a `--call` run's end for a script: its exit status, and on stderr exactly one line of
// the launcher's own beginning with `line`, or none when `line` is empty.
void expectStatusAndLine(const LauncherResult& r, int status, const std::string& line);

}  // namespace app_test

#pragma once
// A temporary installation directory for the launcher's tests: the process stands in it (as
// the launcher does), a drive table maps C: into it, and a Context with a scripted Ui works on
// it. Module programs are small shell scripts that log their start (program, current
// directory, argument count) into one log file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/context/context.h"
#include "support/fake_ui.h"

namespace launcher_test {

namespace fs = std::filesystem;

class Installation {
  public:
    // `driveRootIsInstallation`: a drive D: whose folder is the installation directory itself,
    // so that the launcher stands at the root of its drive.
    // `folder`: the installation directory's own name.
    explicit Installation(bool driveRootIsInstallation = false, const std::string& folder = "inst");
    ~Installation();

    const fs::path& dir() const { return dir_; }  // the installation directory
    const fs::path& logFile() const { return log_; }

    // Empty files (markers, pictures), created with their folders.
    void touch(const std::string& relative, const std::string& content = "x") const;
    // An executable script that appends "<$0>|<cwd>|<argc>" to the log.
    void program(const std::string& relative) const;
    // Log lines, waiting up to `wait` for at least `atLeast` lines.
    std::vector<std::string> logLines(
        size_t atLeast = 1, std::chrono::milliseconds wait = std::chrono::seconds(5)) const;

    Context& ctx() { return *ctx_; }
    testing_support::FakeUi ui;

  private:
    fs::path base_;
    fs::path dir_;
    fs::path log_;
    fs::path previousCwd_;
    rt::Config config_;
    rt::NetworkError netErr_;
    std::unique_ptr<rt::ErrorHandler> errors_;
    rt::MemVars vars_;
    std::unique_ptr<os::System> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
    std::unique_ptr<Context> ctx_;
};

// The host path a log line names as started program, and its current directory.
struct Started {
    std::string program;
    std::string cwd;
    std::string argc;
};
Started parseLogLine(const std::string& line);

}  // namespace launcher_test

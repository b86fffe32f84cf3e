#pragma once
// A temporary installation for the start-up tests, the test process standing in it: drive C in
// a folder of its own, the three remote-assistance tools (no alert), and module programs that
// are plain files or scripts logging where they were started. Removed, and the former current
// directory restored, at the end.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/context/context.h"
#include "support/fake_ui.h"

namespace gui_test {

class TempInstallation {
  public:
    TempInstallation();
    ~TempInstallation();
    TempInstallation(const TempInstallation&) = delete;
    TempInstallation& operator=(const TempInstallation&) = delete;

    void touch(const std::string& name) const;
    // A module program that logs "NAME|its current directory" when started.
    void program(const std::string& name) const;
    // The first line the programs logged, waited for a while; empty when none came.
    std::string waitForLog() const;

    Context context(rt::Ui& ui);
    const std::filesystem::path& dir() const { return dir_; }
    testing_support::FakeUi ui;

  private:
    std::filesystem::path base_, dir_, previous_;
    rt::Config config_;
    rt::NetworkError netErr_;
    rt::ErrorHandler errors_{ui};
    rt::MemVars vars_;
    std::unique_ptr<os::System> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
};

}  // namespace gui_test

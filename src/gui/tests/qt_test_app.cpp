#include "qt_test_app.h"

#include <gtest/gtest.h>

namespace {
// One QApplication for the whole binary, made before the first test.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // As on a workstation set to no language at all: what the launcher shows must be
        // Portuguese whatever the workstation's locale says.
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        static int argc = 1;
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

  private:
    QApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace

#pragma once
// A Ui for command-line tools: boxes and errors are printed on the error stream, questions
// answered No, choosers cancelled; an error dialog answers Quit.
#include "platform/runtime/silent_ui.h"

namespace demo {

class ConsoleUi : public rt::SilentUi {
  public:
    void message(rt::BoxKind kind, const std::string& text, const std::string& title) override;
    bool yesNo(const std::string& text, const std::string& title, bool defaultYes) override;
    void waitWindow(const std::string& text, const std::string& title,
                    const std::function<void()>& action) override;
    ErrorChoice errorDialog(const rt::Error& error) override;
};

}  // namespace demo

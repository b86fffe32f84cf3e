#pragma once
// A Ui for command-line tools: boxes and errors are printed on the error stream, questions
// answered No, choosers cancelled; an error dialog answers Quit.
#include "platform/runtime/ui.h"

namespace demo {

class ConsoleUi : public rt::Ui {
  public:
    void message(rt::BoxKind kind, const std::string& text, const std::string& title) override;
    bool yesNo(const std::string& text, const std::string& title, bool defaultYes) override;
    void waitWindow(const std::string& text, const std::string& title,
                    const std::function<void()>& action) override;
    std::string chooseFolder(const std::string&, const std::string&) override { return ""; }
    std::string chooseOpenFile(const std::string&, const std::string&,
                               const std::string&) override {
        return "";
    }
    void periodo(rt::Date&, rt::Date&) override {}
    void dlgGet(const std::string&, const std::string&, std::string&, const std::string&,
                bool) override {}
    void dlgGet(const std::string&, const std::string&, double&, const std::string&,
                bool) override {}
    int buttonMenu(const std::vector<std::string>&, const std::string&, int) override { return 0; }
    int payWinDos() override { return 2; }
    int menuTransBoff() override { return 0; }
    void tipoMidia(int&) override {}
    ErrorChoice errorDialog(const rt::Error& error) override;
};

}  // namespace demo

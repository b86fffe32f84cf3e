#pragma once
// A Ui that shows nothing, for programs without a window (tools, benchmarks, fuzz targets):
// boxes vanish, questions answer No, choosers are cancelled, edits keep their values, menus
// answer 0, wait windows just run their action and the error dialog answers Quit. Override
// what a program needs to print or answer otherwise.
#include "ui.h"

namespace rt {

class SilentUi : public Ui {
public:
    void message(BoxKind, const std::string&, const std::string&) override {}
    bool yesNo(const std::string&, const std::string&, bool) override { return false; }
    void waitWindow(const std::string&, const std::string&,
                    const std::function<void()>& action) override {
        if (action) action();
    }
    std::string chooseFolder(const std::string&, const std::string&) override { return ""; }
    std::string chooseOpenFile(const std::string&, const std::string&,
                               const std::string&) override {
        return "";
    }
    void periodo(Date&, Date&) override {}
    void dlgGet(const std::string&, const std::string&, std::string&, const std::string&,
                bool) override {}
    void dlgGet(const std::string&, const std::string&, double&, const std::string&,
                bool) override {}
    int buttonMenu(const std::vector<std::string>&, const std::string&, int) override { return 0; }
    int payWinDos() override { return 2; }
    int menuTransBoff() override { return 0; }
    void tipoMidia(int&) override {}
    ErrorChoice errorDialog(const Error&) override { return ErrorChoice::Quit; }
};

}  // namespace rt

#include "console_ui.h"

#include <iostream>

namespace demo {

void ConsoleUi::message(rt::BoxKind, const std::string& text, const std::string& title) {
    std::cerr << title << ": " << text << "\n";
}

bool ConsoleUi::yesNo(const std::string& text, const std::string& title, bool) {
    std::cerr << title << ": " << text << " (não)\n";
    return false;
}

void ConsoleUi::waitWindow(const std::string&, const std::string&,
                           const std::function<void()>& action) {
    if (action) action();
}

rt::Ui::ErrorChoice ConsoleUi::errorDialog(const rt::Error& error) {
    std::cerr << "erro: " << error.summary() << "\n";
    return ErrorChoice::Quit;
}

}  // namespace demo

#pragma once
// One button of the launcher's bar as the rows decide it: its picture (by resource name and the
// name painted on it), its tooltip and what a press does.
#include <string>

namespace launcher {

enum class ButtonAction {
    RunModule,     // EXECUTA with `program`
    Transfer,      // the transfer menu
    Remote,        // the remote-assistance menu
    Backup,        // the manual backup
    ClientExport,  // the SOLMARINO client's text export
    Exit,          // closes the main window
};

struct ButtonRow {
    std::string picture;      // resource name, also the button's object name: "BILPROD"
    std::string paintedName;  // the name drawn on the picture: "Faturamento Produtos"
    std::string tooltip;      // "" for none
    ButtonAction action = ButtonAction::RunModule;
    std::string program;  // for RunModule: the name handed to EXECUTA
    friend bool operator==(const ButtonRow&, const ButtonRow&) = default;
};

}  // namespace launcher

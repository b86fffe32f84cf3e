#pragma once
// The 33 button rows of the bar, run once per start in their fixed order: each tests files of
// the installation directory (the current directory) and the client flags, and yields at most
// one button. A missing remote-desktop tool shows its alert in place of that button.
#include <vector>

#include "button_row.h"
#include "client_flags.h"

struct Context;

namespace launcher {

std::vector<ButtonRow> createButtonRows(Context& ctx, const ClientFlags& flags);

// Tooltips and alert text of the house-keeping buttons.
inline constexpr const char* kRemoteTooltip =
    "Gerar senha para assistência remota da Vordana Informática";
inline constexpr const char* kBackupTooltip =
    "Gerar cópia do banco de dados em outra unidade de armazenamento";
inline constexpr const char* kRemoteToolsAlert =
    "if file( \"AMMYY.EXE\" ) .and. file( \"SHOWMYPC.EXE\" ) .and. file( \"TEAMVIEW.EXE\" )";

}  // namespace launcher

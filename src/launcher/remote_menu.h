#pragma once
// BUTTONMENU, a menu dialog of push buttons, and MENUREMOTO, the remote-assistance menu that
// starts one of three remote-desktop tools.
#include <string>
#include <vector>

struct Context;

namespace launcher {

// Puts "&" before each item that lacks one (trimming it), in the caller's list too; returns
// the chosen item's number from 1, or 0 for Escape.
int BUTTONMENU(Context& ctx, std::vector<std::string>& items,
               const std::string& title = "Menu de Opções", int width = 300);
void MENUREMOTO(Context& ctx);

}  // namespace launcher

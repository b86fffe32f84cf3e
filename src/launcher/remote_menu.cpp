#include "remote_menu.h"

namespace launcher {

// Placeholder until the remote-assistance menu lands.
int BUTTONMENU(Context&, std::vector<std::string>&, const std::string&, int) { return 0; }
void MENUREMOTO(Context&) {}

}  // namespace launcher

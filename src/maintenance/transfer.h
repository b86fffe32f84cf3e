#pragma once
// Offline transfer: the transfer menu, the generation of TRANBOFF.ARJ with its copy to a
// storage unit, and its restore. Both operations close the main window at their end.
#include <string>

struct Context;

namespace maintenance {

void MENU_TRANS_BOFF(Context& ctx);
void GERA_ARQ_TRANS(Context& ctx);
void RESTAURA_ARQ_TRANS(Context& ctx);
bool CRIAPATH(Context& ctx, const std::string& path);

}  // namespace maintenance

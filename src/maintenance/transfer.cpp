#include "transfer.h"

namespace maintenance {

// Placeholder until the transfer lands.
void MENU_TRANS_BOFF(Context&) {}
void GERA_ARQ_TRANS(Context&) {}
void RESTAURA_ARQ_TRANS(Context&) {}
bool CRIAPATH(Context&, const std::string&) { return true; }

}  // namespace maintenance

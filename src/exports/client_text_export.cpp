#include "client_text_export.h"

namespace exports {

// Placeholder until the client export lands.
void GERATXTSOLMARINO(Context&) {}
std::string NOMEEST(const std::string&) { return ""; }

}  // namespace exports

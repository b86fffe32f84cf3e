#include "download.h"

namespace launcher {

// Placeholder until the download helper lands.
bool DOWNLOADFILE(const std::string&, const std::string&) { return false; }
void EXECEXE(Context&) {}

}  // namespace launcher

#include "reindex.h"

namespace maintenance {

// Placeholder until re-indexing lands.
void INDEXACAO(Context&) {}
void INDEXA(Context&, const std::string&) {}

}  // namespace maintenance

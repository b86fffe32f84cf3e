#pragma once
// Re-indexing through the module programs: each installed program is started with the single
// argument INDEXA from inside its data directory.
#include <string>

struct Context;

namespace maintenance {

void INDEXACAO(Context& ctx);
void INDEXA(Context& ctx, const std::string& programName);

}  // namespace maintenance

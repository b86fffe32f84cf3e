#pragma once
// Re-indexing through the module programs: each installed program is started with the single
// argument INDEXA from inside its data directory.
#include <string>

#include "platform/runtime/outcome.h"

struct Context;

namespace maintenance {

// Finished when the user confirmed the warning and every program found was started from its
// data directory; otherwise the outcome says what went wrong first (the others still run).
rt::Outcome INDEXACAO(Context& ctx);
// True when the program was started. False after a stop box (program or data directory
// missing) or a start that failed (no box); `stopText` then says which.
bool INDEXA(Context& ctx, const std::string& programName, std::string* stopText = nullptr);

}  // namespace maintenance

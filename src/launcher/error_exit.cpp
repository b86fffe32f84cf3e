#include "error_exit.h"

#include "platform/runtime/error.h"

namespace launcher {

// Placeholder until the error exit lands.
void CONTROLGPF(Context&) { throw rt::ProgramExit("CONTROLGPF"); }

}  // namespace launcher

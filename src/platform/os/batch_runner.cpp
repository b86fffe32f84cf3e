#include "batch_runner.h"

namespace os {

// Placeholder until the batch interpreter lands.
int runBatch(const System&, const std::string&, const std::function<void()>&) { return -1; }

}  // namespace os

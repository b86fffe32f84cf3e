#pragma once
// Runs a piece of a test in a forked child whose files cannot grow past a limit, so that a
// write past it fails as on a full disk (EFBIG, the signal ignored) while the test's own process
// and files stay as they were.
#include <functional>

namespace testing_support {

// Runs `body` in the child limited to files of `maxFileBytes`; returns the child's exit status
// (0 when `body` returned, 4 when it threw).
int runWithFileSizeLimit(long maxFileBytes, const std::function<void()>& body);

}  // namespace testing_support

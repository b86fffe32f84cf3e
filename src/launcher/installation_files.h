#pragma once
// Small file helpers of the start-up over the os layer: presence that treats a name above the
// drive's folder (the parent of an installation at a drive's root) as missing, and a copy that
// skips a source held elsewhere and reports any other failure through the error dialog.
#include <string>

struct Context;
namespace os {
class System;
}

namespace launcher {

bool present(const os::System& os, const std::string& path);

// Copies `from` over `to`. A source held by another process is skipped silently (the
// network-error flag is set); another failure goes to the error dialog, whose Retry tries
// again and whose Default goes on without the copy. True when copied.
bool copyOrReport(Context& ctx, const std::string& from, const std::string& to);

}  // namespace launcher

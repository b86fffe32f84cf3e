// Settings of program start read from launcher.conf. Kept apart so that the layer links
// without the settings reader where only paths and files are used.
#include "platform/runtime/config.h"
#include "system.h"

namespace os {

void System::configure(const rt::Config& config) {
    setTextViewer(config.get("programs", "viewer", "xdg-open"));
    setExeRunner(config.get("programs", "exe_runner", ""));
}

}  // namespace os

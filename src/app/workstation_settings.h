#pragma once
// The workstation's launcher.conf and the drive table made from it, read once per run and
// before the window system is needed, so that a file that cannot be used is named (file, line,
// fault) even where no window can be shown. A failed read throws and is tried again next call.
#include "platform/os/drive_table.h"
#include "platform/runtime/config.h"

namespace app {

struct WorkstationSettings {
    rt::Config config;
    os::DriveTable drives;

    static const WorkstationSettings& get();
};

}  // namespace app

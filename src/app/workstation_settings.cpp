#include "workstation_settings.h"

namespace app {

namespace {

WorkstationSettings read() {
    rt::Config config = rt::Config::load(rt::Config::defaultPath());
    os::DriveTable drives = os::DriveTable::fromConfig(config);
    return WorkstationSettings{std::move(config), std::move(drives)};
}

}  // namespace

const WorkstationSettings& WorkstationSettings::get() {
    static const WorkstationSettings settings = read();
    return settings;
}

}  // namespace app

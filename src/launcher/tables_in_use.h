#pragma once
// The error report's account of the tables in use: one line per open work area, in work-area
// order, with its alias, its file as the program spells it ("C:\SISTEMA\BIL\CADEMP.DBF"), its
// record and whether it is the current one; a line saying none when every area is closed. It
// reads only what the work areas hold, never the files, so it cannot itself fail on a damaged
// table.
#include <string>

namespace dbf {
class WorkAreas;
}
namespace os {
class System;
}

namespace launcher {

std::string tablesInUse(dbf::WorkAreas& db, const os::System& os);

}  // namespace launcher

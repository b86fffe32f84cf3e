#include "tables_in_use.h"

#include "platform/dbf/table.h"
#include "platform/dbf/work_areas.h"
#include "platform/os/system.h"

namespace launcher {

std::string tablesInUse(dbf::WorkAreas& db, const os::System& os) {
    std::string lines = "\r\nTables in use\r\n=============\r\n";
    const std::vector<std::string> aliases = db.aliases();
    if (aliases.empty()) return lines + "   None\r\n";
    const dbf::Table* current = db.current();
    int area = 0;
    for (const std::string& alias : aliases) {
        ++area;
        dbf::Table* table = db.find(alias);
        if (!table) continue;
        // The file as every message names it: from the host path the table was opened at, so
        // the name holds even when the current directory has moved since.
        const std::string file = os.systemPath(table->hostPath()).value_or(table->path());
        lines += "   " + std::to_string(area) + ": " + alias + "  " + file + "  Record " +
                 std::to_string(table->recNo()) + (table->exclusive() ? "  Exclusive" : "") +
                 (table == current ? "  (current)" : "") + "\r\n";
    }
    return lines;
}

}  // namespace launcher

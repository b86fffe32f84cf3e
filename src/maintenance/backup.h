#pragma once
// The manual backup (the backup button) and the exit-time backup (run at every end of the
// program), copying the tables of nine module data directories table by table: each table is
// opened shared, locked whole, copied and closed; a table that cannot be opened, locked or
// copied is skipped, not waited for. The manual backup ends with one alert that lists the tables
// it left out and why; the exit-time backup shows nothing.
#include <string>

struct Context;

namespace maintenance {

void BACKUPVD(Context& ctx);   // the backup button
void BACKUPVD2(Context& ctx);  // the exit-time procedure (BACKUPVD2$ of the original system)

// Copies the current table to a new table at `target` (".dbf" added to a bare name): every
// field, the records that are not deleted, in current order, with its memo file where it has
// memo fields and without any index. The copy is written under a temporary name in the target's
// folder and renamed into place only when complete, so a failed copy leaves an earlier copy of
// that name as it was and no temporary file behind. Errors go to the error handler as usual;
// returns false when the copy was not made (no current table, or any error met meanwhile).
bool COPYDBF(Context& ctx, const std::string& target);

}  // namespace maintenance

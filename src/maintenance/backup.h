#pragma once
// The manual backup (the backup button) and the exit-time backup (run at every end of the
// program), copying the tables of nine module data directories table by table.
#include <string>

struct Context;

namespace maintenance {

void BACKUPVD(Context& ctx);   // the backup button
void BACKUPVD2(Context& ctx);  // the exit-time procedure (BACKUPVD2$ of the original system)

}  // namespace maintenance

#include "backup.h"

namespace maintenance {

// Placeholder until the backups land.
void BACKUPVD(Context&) {}
void BACKUPVD2(Context&) {}

}  // namespace maintenance

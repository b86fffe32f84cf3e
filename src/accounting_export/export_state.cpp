#include "accounting_export/export_state.h"

#include "platform/context/context.h"

namespace accounting {

std::string exportFolderPath(const Context& ctx, const std::string& name) {
    // Composed as the rest of the system composes it: at a drive root the directory is empty
    // and the path holds two backslashes, which Windows and the archive accept alike.
    return std::string(1, ctx.os.currentDrive()) + ":\\" + ctx.os.currentDirNoDrive() +
           "\\MMQ\\" + name;
}

}  // namespace accounting

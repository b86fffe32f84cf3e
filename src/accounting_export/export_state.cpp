#include "accounting_export/export_state.h"

#include "platform/context/context.h"

namespace accounting {

std::string exportFolderPath(const Context& ctx, const std::string& name) {
    // Composed as the rest of the system composes it: at a drive root the directory is empty
    // and the path holds two backslashes, which Windows and the archive accept alike.
    return ctx.os.currentDirFull() + "\\MMQ\\" + name;
}

}  // namespace accounting

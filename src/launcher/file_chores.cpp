#include "file_chores.h"

#include "installation_files.h"
#include "platform/context/context.h"

namespace launcher {

void runFileChores(Context& ctx) {
    if (present(ctx.os, "DOSUSB1.EXE") && !present(ctx.os, "DOSUSB.EXE"))
        copyOrReport(ctx, "DOSUSB1.EXE", "DOSUSB.EXE");

    if (present(ctx.os, "REMOTO.ZIP") && present(ctx.os, "PKUNZIP.EXE")) {
        int code = -1;
        ctx.ui.waitWindow("Inciando...", "Aguarde", [&] {
            code = ctx.os.runAndWait("PKUNZIP.EXE REMOTO.ZIP -o", [&] { ctx.ui.processEvents(); });
        });
        // The archive is kept when the unpacker did not start or reported a failure, so that
        // the next start tries again instead of losing what it carries.
        if (code == 0) ctx.os.deleteFile("REMOTO.ZIP");
    }

    if (present(ctx.os, ".\\BIL\\XSHOP.EXE") && !present(ctx.os, "XSHOP.EXE"))
        copyOrReport(ctx, ".\\BIL\\XSHOP.EXE", "XSHOP.EXE");
}

}  // namespace launcher

#include "startup_pictures.h"

#include "installation_files.h"
#include "platform/context/context.h"
#include "shared/mem_file.h"

namespace launcher {

void refreshWallpaperFiles(Context& ctx) {
    if (!present(ctx.os, "VDMONO.BMP")) return;
    shared::MEMSAVE({ctx.vars, ctx.errors, ctx.os}, "VELMORA.MEM", "*");
    if (!present(ctx.os, "VDWALL.BMP") ||
        ctx.os.fileSize("VDWALL.BMP") != ctx.os.fileSize("VDMONO.BMP"))
        copyOrReport(ctx, "VDMONO.BMP", "VDWALL.BMP");
}

std::string chooseWallpaper(const Context& ctx) {
    // A firm's logo, even one only in the parent directory, rules out any wallpaper.
    if (present(ctx.os, "LOGOEMP.BMP") || present(ctx.os, "..\\LOGOEMP.BMP")) return "";
    for (const char* name : {"EMPRESA.BMP", "VDWALL.BMP"}) {
        if (present(ctx.os, name)) return name;
        const std::string parent = std::string("..\\") + name;
        if (present(ctx.os, parent)) return parent;
    }
    return "";
}

}  // namespace launcher

#include "startup.h"

#include "button_rows.h"
#include "client_flags.h"
#include "executa.h"
#include "exports/client_text_export.h"
#include "file_chores.h"
#include "installation_files.h"
#include "main_window_port.h"
#include "maintenance/backup.h"
#include "maintenance/transfer.h"
#include "platform/context/context.h"
#include "remote_menu.h"
#include "startup_pictures.h"

namespace launcher {

namespace {

std::function<void()> actionOf(Context& ctx, MainWindowPort& window, const ButtonRow& row) {
    switch (row.action) {
        case ButtonAction::RunModule:
            return [&ctx, program = row.program] { EXECUTA(ctx, program); };
        case ButtonAction::Transfer:
            return [&ctx] { maintenance::MENU_TRANS_BOFF(ctx); };
        case ButtonAction::Remote:
            return [&ctx] { MENUREMOTO(ctx); };
        case ButtonAction::Backup:
            return [&ctx] { maintenance::BACKUPVD(ctx); };
        case ButtonAction::ClientExport:
            return [&ctx] { exports::GERATXTSOLMARINO(ctx); };
        case ButtonAction::Exit:
            return [&window] { window.closeWindow(); };
    }
    return [] {};
}

}  // namespace

std::string contactLine(const Context& ctx) {
    return "Vordana Informática - Fone: " + ctx.config.get("contact", "phone", "") +
           " - Fax: " + ctx.config.get("contact", "fax", "") +
           " - Email: " + ctx.config.get("contact", "email", "");
}

void declareClientPublics(Context& ctx) {
    ctx.vars.setPublic("LBRENATO", false);
    ctx.vars.setPublic("LSOLMARINO", false);
    ctx.vars.setPublic("LKRIX", false);
    ctx.vars.setPublic("CDIRBKP", std::string());
}

void MAIN(Context& ctx, MainWindowPort& window) {
    // Dates day first with four-digit years (two-digit years from 1960), deleted records hidden,
    // shared opens and the dBase/CDX/FPT driver are the fixed behaviour of rt::Date and the
    // table engine for the whole run; nothing is left to set here.

    declareClientPublics(ctx);

    const ClientFlags flags = readClientFlags(ctx);
    ctx.vars.setPublic("LBRENATO", flags.brenato);
    ctx.vars.setPublic("LSOLMARINO", flags.solmarino);
    ctx.vars.setPublic("LKRIX", flags.krix);

    const int screenWidth = window.screenWidth();
    const int screenHeight = window.screenHeight();
    ctx.vars.setPublic("OMAINIMAGE", false);
    ctx.vars.setPublic("NSCREENWIDTH", rt::Number::whole(screenWidth));
    ctx.vars.setPublic("NSCREENHEIGHT", rt::Number::whole(screenHeight));

    window.loadIcon();
    const std::string brush = present(ctx.os, "LOGOEMP.BMP") ? ctx.os.hostPath("LOGOEMP.BMP") : "";
    window.createWindow(kMainTitle, brush);
    window.setMessageBar(contactLine(ctx));

    refreshWallpaperFiles(ctx);
    const std::string wallpaper = chooseWallpaper(ctx);
    if (!wallpaper.empty() &&
        window.setWallpaper(ctx.os.hostPath(wallpaper), screenWidth, screenHeight)) {
        // A picture object: a kind that no settings file carries.
        ctx.vars.setPublic("OMAINIMAGE", rt::NoValue{});
    }

    window.setHandCursor();
    window.createButtonBar(kButtonWidth, kButtonHeight);

    runFileChores(ctx);

    const std::vector<ButtonRow> rows = createButtonRows(ctx, flags);
    for (const ButtonRow& row : rows) window.addButton(row, actionOf(ctx, window, row));
    if (static_cast<int>(rows.size()) > kDockedButtonLimit) window.floatButtonBar();

    window.definePictureDialog();

    if (present(ctx.os, "IMP.BAT")) ctx.os.runAndWait("IMP.BAT", [&] { ctx.ui.processEvents(); });

    window.showMaximized([&ctx] {
        if (present(ctx.os, "dosusb.exe")) ctx.os.startProgram("dosusb.exe");
    });
    window.runEventLoop();

    window.releaseButtonBar();
    ctx.db.closeAll();
    window.releaseIcon();
}

}  // namespace launcher

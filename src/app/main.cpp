// The launcher's process: Qt with its Brazilian Portuguese texts, the workstation's settings,
// the stand-in for Windows, the table engine and the Ui; then MAIN, and at every end of the
// program (MAIN returning, or an operation ending the program) the exit-time backup before the
// remaining tables are closed.
#include <QApplication>
#include <QCoreApplication>

#include "gui/main_window.h"
#include "gui/qt_ui.h"
#include "gui/translations.h"
#include "launcher/startup.h"
#include "maintenance/backup.h"
#include "platform/context/context.h"
#include "platform/os/drive_table.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gui::installPortuguese(app);

    rt::Config config = rt::Config::load(rt::Config::defaultPath());
    rt::NetworkError netErr;
    os::System system(os::DriveTable::fromConfig(config), netErr);
    system.setLauncherDir(QCoreApplication::applicationDirPath().toStdString());
    system.setExeRunner(config.get("programs", "exe_runner", ""));
    system.setTextViewer(config.get("programs", "viewer", "xdg-open"));

    gui::QtUi ui;
    rt::ErrorHandler errors(ui);
    rt::MemVars vars;
    dbf::WorkAreas db(system, errors, netErr);
    Context ctx{ui, errors, vars, netErr, system, db, config};

    gui::MainWindow window;
    ui.setOwner(&window);
    const std::string dateTimeSettings = config.get("programs", "date_time_settings", "");
    if (!dateTimeSettings.empty())
        window.setDateTimeSettingsAction([&] { system.startProgram(dateTimeSettings); });

    try {
        launcher::MAIN(ctx, window);
    } catch (const rt::ProgramExit&) {
        // An operation ended the program: no shut-down steps, but the exit procedure below.
    }
    try {
        maintenance::BACKUPVD2(ctx);
    } catch (const rt::ProgramExit&) {
        // Quit in an error dialog of the exit-time backup ends it; the tables are still closed.
    }
    db.closeAll();
    return 0;
}

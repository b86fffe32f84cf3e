// The launcher's process: Qt with its Brazilian Portuguese texts, the workstation's settings,
// the stand-in for Windows, the table engine and the Ui; then MAIN, and at every end of the
// program (MAIN returning, or an operation ending the program) the exit-time backup before the
// remaining tables are closed.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "gui/main_window.h"
#include "gui/qt_ui.h"
#include "gui/translations.h"
#include "launcher/program_run.h"
#include "launcher/startup.h"
#include "maintenance/backup.h"
#include "platform/context/context.h"
#include "platform/os/drive_table.h"

namespace {

// A failure no operation handles (a broken launcher.conf, a fault): said plainly, not a crash.
void report(const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(launcher::kMainTitle),
                          QString::fromStdString(e.what()));
}

int run() {
    rt::Config config = rt::Config::load(rt::Config::defaultPath());
    rt::NetworkError netErr;
    os::System system(os::DriveTable::fromConfig(config), netErr);
    system.configure(config);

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

    launcher::runProgram(ctx, window, maintenance::BACKUPVD2);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gui::installPortuguese(app);
    try {
        return run();
    } catch (const std::exception& e) {
        report(e);
        return 1;
    }
}

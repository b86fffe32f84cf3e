// The launcher's process: Qt with its Brazilian Portuguese texts, the workstation's settings,
// the stand-in for Windows, the table engine and the Ui; then MAIN, and at every end of the
// program (MAIN returning, or an operation ending the program) the exit-time backup before the
// remaining tables are closed.
//
// `launcher --call NAME` stands in for an operation being called from outside (the audit
// export, the re-indexing, the accounting export): that operation alone with its real dialogs
// in the current directory, then the exit-time backup, and the end; an unknown NAME is refused
// (status 2).
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "gui/main_window.h"
#include "gui/qt_ui.h"
#include "gui/translations.h"
#include "launcher/called_operations.h"
#include "launcher/program_run.h"
#include "launcher/startup.h"
#include "launcher/system_drive_paths.h"
#include "maintenance/backup.h"
#include "platform/context/context.h"
#include "platform/os/drive_table.h"

namespace {

// A failure no operation handles (a broken launcher.conf, a fault): said plainly, not a crash.
void report(const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(launcher::kMainTitle),
                          QString::fromStdString(e.what()));
}

// Everything an operation works with, made from the workstation's settings.
struct Process {
    rt::Config config = rt::Config::load(rt::Config::defaultPath());
    rt::NetworkError netErr;
    os::System system{os::DriveTable::fromConfig(config), netErr};
    gui::QtUi ui;
    rt::ErrorHandler errors{ui};
    rt::MemVars vars;
    dbf::WorkAreas db{system, errors, netErr};
    Context ctx{ui, errors, vars, netErr, system, db, config};
    launcher::SystemDrivePaths drivePaths{system};  // the choosers speak drive letters

    Process() {
        system.configure(config);
        ui.setDrivePaths(&drivePaths);
    }
};

int run() {
    Process p;
    gui::MainWindow window;
    p.ui.setOwner(&window);
    const std::string dateTimeSettings = p.config.get("programs", "date_time_settings", "");
    if (!dateTimeSettings.empty())
        window.setDateTimeSettingsAction([&] { p.system.startProgram(dateTimeSettings); });

    launcher::runProgram(p.ctx, window, maintenance::BACKUPVD2);
    return 0;
}

int runCall(launcher::CalledOperation operation) {
    Process p;
    launcher::runCalled(p.ctx, operation, maintenance::BACKUPVD2);
    return 0;
}

std::string knownNames() {
    std::string names;
    for (const std::string& name : launcher::calledOperationNames())
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // Decided before Qt starts, so that a refusal needs no display.
    launcher::CalledOperation called = nullptr;
    if (argc >= 2 && std::string_view(argv[1]) == "--call") {
        if (argc != 3) {
            std::fprintf(stderr, "launcher: --call needs one operation name (%s)\n",
                         knownNames().c_str());
            return 2;
        }
        called = launcher::findCalledOperation(argv[2]);
        if (!called) {
            std::fprintf(stderr, "launcher: unknown operation \"%s\" for --call (known: %s)\n",
                         argv[2], knownNames().c_str());
            return 2;
        }
    }
    QApplication app(argc, argv);
    gui::installPortuguese(app);
    try {
        return called ? runCall(called) : run();
    } catch (const std::exception& e) {
        report(e);
        return 1;
    }
}

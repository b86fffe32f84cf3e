// The launcher's process: Qt with its Brazilian Portuguese texts, the workstation's settings,
// the stand-in for Windows, the table engine and the Ui; then MAIN, and at every end of the
// program (MAIN returning, or an operation ending the program) the exit-time backup before the
// remaining tables are closed.
//
// `launcher --call NAME` stands in for an operation being called from outside (the audit
// export, the re-indexing, the accounting export): that operation alone with its real dialogs
// in the current directory, then the exit-time backup, and the end; an unknown NAME is refused
// (status 2). The command line and the settings are read before Qt starts: `--help` and a bad
// launcher.conf need no display, and without one the launcher says so and ends (status 1).
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "command_line.h"
#include "display_check.h"
#include "gui/main_window.h"
#include "gui/qt_ui.h"
#include "gui/translations.h"
#include "launcher/called_operations.h"
#include "launcher/program_run.h"
#include "launcher/startup.h"
#include "launcher/system_drive_paths.h"
#include "maintenance/backup.h"
#include "platform/context/context.h"
#include "workstation_settings.h"

namespace {

// A failure no operation handles (a fault): said plainly, not a crash. On stderr unless the
// called operation's run has told it there already; in a box only where a person sees it, since a
// box that nobody can see would wait for ever.
void report(const std::exception& e, bool toldOnStderr) {
    if (!toldOnStderr) std::fprintf(stderr, "launcher: %s\n", e.what());
    if (app::DisplayCheck::visible())
        QMessageBox::critical(nullptr, QString::fromUtf8(launcher::kMainTitle),
                              QString::fromStdString(e.what()));
}

// Everything an operation works with, made from the workstation's settings.
struct Process {
    rt::Config config = app::WorkstationSettings::get().config;
    rt::NetworkError netErr;
    os::System system{app::WorkstationSettings::get().drives, netErr};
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
    return launcher::runCalled(p.ctx, operation, maintenance::BACKUPVD2, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // Decided before Qt starts, so that the usage and a refusal need no display.
    const app::CommandLine line = app::CommandLine::parse(argc, argv);
    switch (line.action) {
        case app::CommandLine::Action::Help:
            std::fputs(app::CommandLine::usage().c_str(), stdout);
            return 0;
        case app::CommandLine::Action::Version:
            std::fputs(app::CommandLine::version().c_str(), stdout);
            return 0;
        case app::CommandLine::Action::Refuse:
            std::fprintf(stderr, "launcher: %s\n", line.refusal.c_str());
            return 2;
        case app::CommandLine::Action::Run:
        case app::CommandLine::Action::Call:
            break;
    }
    const launcher::CalledOperation called = line.called;
    // The settings before the display: a file that cannot be used is named even over ssh.
    std::string unusableSettings;
    try {
        app::WorkstationSettings::get();
    } catch (const std::exception& e) {
        unusableSettings = e.what();
        std::fprintf(stderr, "launcher: %s\n", e.what());
    }
    if (!app::DisplayCheck::configured()) {
        if (unusableSettings.empty())
            std::fprintf(stderr, "launcher: %s\n", app::DisplayCheck::message().c_str());
        return 1;
    }
    auto guard = std::make_unique<app::DisplayCheck::StartGuard>();
    QApplication app(argc, argv);
    guard.reset();
    gui::installPortuguese(app);
    if (!unusableSettings.empty()) {
        // Shown only where a person sees it; the line on stderr already says it all.
        if (app::DisplayCheck::visible())
            QMessageBox::critical(nullptr, QString::fromUtf8(launcher::kMainTitle),
                                  QString::fromStdString(unusableSettings));
        return 1;
    }
    try {
        return called ? runCall(called) : run();
    } catch (const std::exception& e) {
        report(e, bool(called));
        return 1;
    }
}

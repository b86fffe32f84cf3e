#include "program_run.h"

#include <exception>

#include "platform/context/context.h"
#include "startup.h"
#include "tables_in_use.h"

namespace launcher {

namespace {

void runThenExit(Context& ctx, const std::function<void()>& life,
                 const std::function<void(Context&)>& exitProcedure) {
    // The system's program search starts in the folder of the launcher's program file, which is
    // the installation directory it starts in; this launcher's binary may live elsewhere, so the
    // search is pointed at the installation (a stock menu started by its bare name from .\STK
    // is found there).
    ctx.os.setLauncherDir(ctx.os.hostCurrentDir());
    // The error report tells support which tables were in use, and the error dialog opens it
    // in the text viewer the validation reports use.
    ctx.errors.setStateReporter([&ctx] { return tablesInUse(ctx.db, ctx.os); });
    ctx.errors.setReportViewer(
        [&ctx](const std::string& report) { ctx.os.startProgram("notepad.exe " + report); });
    std::exception_ptr fault;
    try {
        life();
    } catch (const rt::ProgramExit&) {
        // The program's end inside an operation: no shut-down steps, the exit procedure still.
    } catch (...) {
        fault = std::current_exception();
    }
    try {
        exitProcedure(ctx);
    } catch (const rt::ProgramExit&) {
        // Quit in one of its error dialogs ends it; the tables are still closed below.
    } catch (...) {
        if (!fault) fault = std::current_exception();
    }
    ctx.db.closeAll();
    if (fault) std::rethrow_exception(fault);
}

}  // namespace

void runProgram(Context& ctx, MainWindowPort& window,
                const std::function<void(Context&)>& exitProcedure) {
    runThenExit(
        ctx, [&] { MAIN(ctx, window); }, exitProcedure);
}

void runCalled(Context& ctx, const std::function<void(Context&)>& operation,
               const std::function<void(Context&)>& exitProcedure) {
    runThenExit(
        ctx,
        [&] {
            declareClientPublics(ctx);
            operation(ctx);
        },
        exitProcedure);
}

}  // namespace launcher

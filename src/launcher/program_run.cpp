#include "program_run.h"

#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "platform/context/context.h"
#include "startup.h"
#include "tables_in_use.h"

namespace launcher {

namespace {

// Runs `life`, then the exit procedure, then closes the tables. Returns why the program was
// ended (rt::ProgramExit's account), or nothing when nothing ended it.
std::optional<std::string> runThenExit(Context& ctx, const std::function<void()>& life,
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
    std::optional<std::string> ended;
    try {
        life();
    } catch (const rt::ProgramExit& e) {
        // The program's end inside an operation: no shut-down steps, the exit procedure still.
        ended = e.what();
    } catch (...) {
        fault = std::current_exception();
    }
    try {
        exitProcedure(ctx);
    } catch (const rt::ProgramExit& e) {
        // Quit in one of its error dialogs ends it; the tables are still closed below.
        if (!ended) ended = std::string("cópia de segurança ao sair: ") + e.what();
    } catch (...) {
        if (!fault) fault = std::current_exception();
    }
    ctx.db.closeAll();
    if (fault) std::rethrow_exception(fault);
    return ended;
}

}  // namespace

void runProgram(Context& ctx, MainWindowPort& window,
                const std::function<void(Context&)>& exitProcedure) {
    runThenExit(
        ctx, [&] { MAIN(ctx, window); }, exitProcedure);
}

int runCalled(Context& ctx, const std::function<rt::Outcome(Context&)>& operation,
              const std::function<void(Context&)>& exitProcedure, std::ostream& err) {
    rt::Outcome outcome;
    std::optional<std::string> ended;
    try {
        ended = runThenExit(
            ctx,
            [&] {
                declareClientPublics(ctx);
                outcome = operation(ctx);
            },
            exitProcedure);
    } catch (const std::exception& e) {
        err << "launcher: falha inesperada: " << rt::Outcome::stopped(e.what()).why << std::endl;
        throw;
    }
    // A script that called the operation learns from the status whether it ran to its end.
    if (ended) {
        err << "launcher: programa encerrado: " << rt::Outcome::stopped(*ended).why << std::endl;
        return 1;
    }
    if (!outcome.finished) {
        err << "launcher: operação não concluída: " << outcome.why << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace launcher

#pragma once
// The launcher process's life around MAIN (or around the one operation `launcher --call`
// runs): MAIN, then the exit-time procedure at every end of the program, whether MAIN returned
// or an operation ended the program (rt::ProgramExit), and only then the tables still open are
// closed. Another failure is thrown again once the exit
// procedure has run and the tables are closed. The program search's first folder becomes the
// installation directory, the current directory when it is called. From the start, the error
// report lists the tables in use and the error dialog can open it in the text viewer.
#include <functional>
#include <iosfwd>

#include "platform/runtime/outcome.h"

struct Context;

namespace launcher {

class MainWindowPort;

void runProgram(Context& ctx, MainWindowPort& window,
                const std::function<void(Context&)>& exitProcedure);

// The program's life when an operation is called from outside (`launcher --call NAME`): the
// start-up's public variables, that operation alone (no window, no buttons), then the
// exit-time procedure as at every end of the program, and the tables closed. Returns the
// process's exit status: 0 when the operation ran to its end and nothing ended the program; 1
// otherwise (the operation stopped short, or the program was ended, by Quit in the error dialog
// or by a step), with one line on `err` saying why. Another failure is told there too and
// thrown again.
int runCalled(Context& ctx, const std::function<rt::Outcome(Context&)>& operation,
              const std::function<void(Context&)>& exitProcedure, std::ostream& err);

}  // namespace launcher

#include "error_exit.h"

#include "platform/context/context.h"
#include "platform/runtime/error.h"

namespace launcher {

void CONTROLGPF(Context& ctx) {
    ctx.ui.msgAlert("Ocorreu um erro do Windows, o aplicativo será fechado.", "Alert");
    // Every table closed first, so that the report lists none in use.
    ctx.db.closeAll();

    rt::Error error;
    error.severity = rt::Severity::Catastrophic;
    error.subsystem = "FiveWin";
    error.subCode = 5;
    error.description = "GPF occurred";
    error.operation = "Erro indeterminado.";
    error.canRetry = false;
    error.canDefault = false;
    // The handler writes Error.log and, as the error allows neither Retry nor Default, ends the
    // program; whatever it answers, nothing goes on after this.
    ctx.errors.raise(error);
    throw rt::ProgramExit(error.summary());
}

}  // namespace launcher

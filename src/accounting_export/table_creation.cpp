#include "accounting_export/table_creation.h"

#include <cmath>
#include <cstdio>

#include "accounting_export/export_tables.h"
#include "platform/context/context.h"
#include "shared/mem_file.h"

namespace accounting {

namespace {

const std::string kCodeVar = "NEMPMMQ";
const std::string kCodeFile = "EMPMMQ.MEM";

// The code saved last time, as the variable it was saved in; a file without it, or holding
// something other than a number there, offers 0.
rt::Number restoredCode(Context& ctx) {
    ctx.vars.setPrivate(kCodeVar, rt::Number::whole(0));
    if (ctx.os.fileExists(kCodeFile)) shared::MEMRESTORE({ctx.vars, ctx.errors, ctx.os}, kCodeFile);
    if (auto v = ctx.vars.get(kCodeVar))
        if (const auto* n = std::get_if<rt::Number>(&*v)) return *n;
    return rt::Number::whole(0);
}

}  // namespace

std::optional<std::string> CRIARDBFMMQ(Context& ctx, std::string* stopText) {
    auto stop = [&](const std::string& text) -> std::optional<std::string> {
        ctx.ui.msgStop(text, "Atenção");
        if (stopText) *stopText = text;
        return std::nullopt;
    };
    rt::MemVars::Frame frame(ctx.vars);
    const rt::Number saved = restoredCode(ctx);
    double code = saved.value;
    ctx.ui.dlgGet("Confirme", "Código da KRIX no sistema Mastermaq", code, "999");
    if (!(code > 0)) return std::nullopt;

    // The suffix is the code to the nearest whole number, halves away from zero. Only a settings
    // file written elsewhere can hold a code the three digits of the dialog cannot show; its
    // suffix would not be three digits, and every file name would be wrong.
    const long whole = std::lround(code);
    if (whole < 1 || whole > 999)
        return stop("O código " + std::to_string(whole) +
                    " não cabe em três dígitos. Informe o código da empresa no sistema "
                    "Mastermaq, de 1 a 999.");
    // An unchanged code keeps the form it was saved in; a typed one is a whole number.
    ctx.vars.assign(kCodeVar, code == saved.value ? saved : rt::Number::whole(code));
    shared::MEMSAVE({ctx.vars, ctx.errors, ctx.os}, kCodeFile, kCodeVar);

    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%03ld", whole);

    const std::string folder(tables::kFolder);
    // Nothing could be written there: the export ends here instead of failing at every table
    // and text file after it.
    if (!ctx.os.dirExists(folder) && !ctx.os.makeDir(folder))
        return stop("Não foi possível criar a pasta " + ctx.os.currentDirFull() + "\\MMQ." +
                    "\r\n" + "A exportação foi interrompida.");

    // A table that could not be made new (answered Default in the error dialog) would leave the
    // last export's records to be sent again as this period's: the export stops instead.
    const unsigned long errorsBefore = ctx.errors.raisedCount();
    for (const tables::ExportTable& table : tables::kAll)
        ctx.db.create(tables::path(table, suffix), table.fields);
    if (ctx.errors.raisedCount() != errorsBefore) {
        if (stopText) *stopText = "Uma tabela de exportação em .\\MMQ não pôde ser criada.";
        return std::nullopt;
    }
    return std::string(suffix);
}

}  // namespace accounting

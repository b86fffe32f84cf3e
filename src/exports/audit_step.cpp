#include "audit_step.h"

#include <chrono>

#include "audit_layouts.h"
#include "platform/context/context.h"
#include "platform/dbf/dbf_failure.h"
#include "platform/runtime/clock.h"

namespace exports {

namespace {

// Unwinds a step whose sources cannot be read; caught in run(), never outside.
struct StepEnded {};

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The error the next use of a work area whose open was refused meets; it names the file the
// open was refused for, which the alias alone would not tell the user.
[[noreturn]] void refusedOpen(Context& ctx, const std::string& file) {
    rt::Error e = dbf::dbfError(rt::gencode::kNoTable, 1002, "Work area not in use",
                                "the file is held by another program", file);
    ctx.errors.raise(e);
    throw rt::ProgramExit(e.summary());  // raise() already ends the program: no Default
}

}  // namespace

void AuditStep::run(const StepPlan& plan) {
    notice(plan.notice);

    const std::string outPath = std::string(audit::kFolder) + "\\" + plan.table + ".DBF";
    ctx_.db.create(outPath, *plan.fields);
    output_ = ctx_.db.use(outPath, "K" + plan.table, true);
    if (!output_) {
        if (ctx_.db.netErr()) refusedOpen(ctx_, outPath);
        ctx_.db.closeAll();  // the engine reported why; nothing can be written
        return;
    }
    try {
        if (requiredFilesPresent(plan) && openSources(plan))
            walk(plan, ctx_.db.area(baseName(plan.sources.back())));
    } catch (const StepEnded&) {
        // Reported through the error handler already; the table keeps what was written.
    }
    ctx_.db.closeAll();
    output_ = nullptr;
}

void AuditStep::notice(std::string_view text) {
    // A notice without work: the window stays one second and nothing is repainted meanwhile.
    ctx_.ui.waitWindow(std::string(text), std::string(audit::kNoticeTitle),
                       [] { rt::sleeper().sleep(std::chrono::seconds(1)); });
}

bool AuditStep::requiredFilesPresent(const StepPlan& plan) const {
    for (const std::string& source : plan.sources)
        if (!ctx_.os.fileExists(source + ".DBF") || !ctx_.os.fileExists(source + ".CDX"))
            return false;
    return true;
}

bool AuditStep::openSources(const StepPlan& plan) {
    for (const std::string& source : plan.sources) {
        const unsigned long before = ctx_.errors.raisedCount();
        dbf::Table* table = ctx_.db.use(source + ".DBF", baseName(source));
        if (!table) {
            if (ctx_.db.netErr()) refusedOpen(ctx_, source + ".DBF");
            return false;  // damaged: reported by the engine
        }
        // The same-named bag opens with the table; one it could not read was reported, and
        // opening it again by its path would only report it again.
        endOnError(before);
        table->clearIndexes();
        table->addIndex(source + ".CDX");
        endOnError(before);
    }
    return true;
}

void AuditStep::walk(const StepPlan& plan, dbf::Table& driving) {
    const unsigned long before = ctx_.errors.raisedCount();
    if (plan.order != 0) driving.setOrder(plan.order);
    endOnError(before);
    const StepWork work = plan.bind(*this);
    if (work.filter) driving.setFilter(work.filter);
    driving.goTop();
    endOnError(before);
    while (!driving.eof()) {
        work.record();
        next(driving);
    }
}

dbf::Table& AuditStep::source(const std::string& alias) {
    return ctx_.db.area(alias);
}

bool AuditStep::seek(dbf::Table& table, const dbf::KeyValue& key) {
    const unsigned long before = ctx_.errors.raisedCount();
    const bool found = table.seek(key);
    endOnError(before);
    return found;
}

void AuditStep::next(dbf::Table& table) {
    const unsigned long before = ctx_.errors.raisedCount();
    table.skip();
    endOnError(before);
}

void AuditStep::append() {
    output_->appendBlank();
}

void AuditStep::endOnError(unsigned long raisedBefore) const {
    if (ctx_.errors.raisedCount() != raisedBefore) throw StepEnded{};
}

}  // namespace exports

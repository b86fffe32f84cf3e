#include "audit_export.h"

#include <fstream>
#include <stdexcept>

#include "audit_layouts.h"
#include "audit_step.h"
#include "audit_steps.h"
#include "platform/context/context.h"

namespace exports {

namespace {

// LEIAME.TXT, an existing file emptied first. Whether it could be written is not examined:
// the tables are written all the same.
void writeLeiame(Context& ctx) {
    std::string text;
    for (std::string_view line : audit::kLeiameLines) {
        text += line;
        text += "\r\n";
    }
    try {
        std::ofstream out(ctx.os.hostPath(std::string(audit::kFolder) + "\\LEIAME.TXT"),
                          std::ios::binary | std::ios::trunc);
        out << text;
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

rt::Outcome KORVALIS(Context& ctx) {
    // Fixed dates, not derived from today; used as the dialog leaves them, empty or inverted.
    AuditPeriod period{rt::Date::fromYmd(2008, 1, 1), rt::Date::fromYmd(2008, 12, 31)};
    ctx.ui.periodo(period.first, period.last);

    const std::string folder(audit::kFolder);
    if (!ctx.os.dirExists(folder)) ctx.os.makeDir(folder);
    if (!ctx.os.dirExists(folder)) {
        ctx.ui.msgStop(std::string(audit::kFolderError), std::string(audit::kFolderErrorTitle));
        return rt::Outcome::stopped(std::string(audit::kFolderError));
    }
    writeLeiame(ctx);
    for (const StepPlan& plan : audit_steps::all()) AuditStep(ctx, period).run(plan);
    return rt::Outcome::done();
}

}  // namespace exports

#include "accounting_export/fiscal_records.h"

#include "accounting_export/export_state.h"
#include "accounting_export/source_column.h"
#include "accounting_export/source_tables.h"
#include "platform/context/context.h"

namespace accounting::fiscal {

dbf::Table& open(Context& ctx, const ExportState& state, const std::string& alias,
                 bool firstOrder) {
    dbf::Table& t = openTable(ctx, kTable, alias);
    if (firstOrder) useIndexOrder(ctx, t, kIndex, 1);
    // The filter runs for every record the walks and seeks pass: positions looked up once.
    t.setFilter([cfop = SourceColumn(ctx.errors, t, "TOTICMCFO"),
                 date = SourceColumn(ctx.errors, t, "TOTICMDAT"), first = state.ddataIni,
                 last = state.ddataFim](const dbf::Table& r) {
        const std::string_view c = cfop.view(r);
        if (c.empty() || std::string_view("123567").find(c[0]) == std::string_view::npos)
            return false;
        const rt::Date d = date.date(r);
        return first <= d && d <= last;
    });
    return t;
}

std::string cfopLayout(std::string_view cfop) {
    std::string out(cfop.substr(0, 1));
    out += '.';
    if (cfop.size() > 1) out.append(cfop.substr(1, 3));
    return out;
}

}  // namespace accounting::fiscal

#include "accounting_export/source_tables.h"

#include "platform/context/context.h"

namespace accounting {

dbf::Table& openTable(Context& ctx, const std::string& path, const std::string& alias,
                      bool exclusive) {
    for (;;) {
        if (dbf::Table* t = ctx.db.use(path, alias, exclusive)) return *t;
        rt::Error e;
        e.subsystem = "DBFCDX";
        e.genCode = rt::gencode::kOpen;
        e.subCode = 1001;
        e.description =
            ctx.netErr.flag ? "Open error: file in use by another program" : "Open error";
        e.operation = "USE " + alias;
        e.fileName = path;
        e.canRetry = true;
        ctx.errors.raise(e);  // Retry, or the program ends
    }
}

void useIndexOrder(Context& ctx, dbf::Table& table, const std::string& indexPath, int order) {
    table.addIndex(indexPath);
    if (table.orderCount() < order) {
        rt::Error e;
        e.subsystem = "DBFCDX";
        e.genCode = rt::gencode::kCorruption;
        e.subCode = 1201;
        e.description = "Order not found";
        e.operation = "ORDER " + std::to_string(order);
        e.fileName = indexPath;
        ctx.errors.raise(e);  // allows no Default: the program ends
        throw rt::ProgramExit(e.summary());
    }
    if (table.order() != order) table.setOrder(order);
}

}  // namespace accounting

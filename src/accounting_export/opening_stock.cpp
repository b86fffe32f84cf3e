#include "accounting_export/opening_stock.h"

#include <string>

#include "accounting_export/export_tables.h"
#include "accounting_export/material_code.h"
#include "accounting_export/stock_tables.h"
#include "platform/context/context.h"
#include "platform/dbf/column.h"
#include "platform/dbf/number_format.h"

namespace accounting {

namespace {

// A source opened shared under its alias, ordered by the first order of the index file named.
// A refused open leaves the alias unused: its first use goes to the error dialog.
dbf::Table* openIndexed(Context& ctx, const char* table, const char* alias, const char* index) {
    dbf::Table* t = ctx.db.use(table, alias);
    if (t) {
        t->clearIndexes();
        t->addIndex(index);
    }
    return t;
}

int fieldWidth(dbf::Table& t, const char* name) {
    const int at = t.fieldIndex(name);
    if (at < 0) (void)t.view(name);  // the engine's error names the missing field
    return at < 0 ? 0 : t.fields()[size_t(at)].length;
}

// Ends the program through the error dialog (Quit only) with the tables closed: an opening
// stock that cannot be computed must not be sent as zeros or as another product's.
[[noreturn]] void refuse(Context& ctx, const std::string& description) {
    ctx.db.closeAll();
    rt::Error e;
    e.genCode = rt::gencode::kArgument;
    e.description = description;
    e.operation = "ESTIN";
    e.fileName = stock::kItems;
    ctx.errors.raise(e);
    throw rt::ProgramExit(description);
}

// The product codes are sought among the movement items and compared with theirs letter for
// letter; a register code wider than the items' code would be cut at the seek and match
// another product's movements. Such an installation is refused before any line is written.
// Returns the items' code width.
int checkedItemCodeWidth(Context& ctx) {
    const int productWidth = fieldWidth(ctx.db.area(stock::kProductsAlias), "CODIGO");
    const int itemWidth = fieldWidth(ctx.db.area(stock::kItemsAlias), "CODIGO");
    if (productWidth > itemWidth)
        refuse(ctx, "O código do produto em " + std::string(stock::kProducts) + " (" +
                        std::to_string(productWidth) +
                        " caracteres) é mais largo que o código em " + stock::kItems + " (" +
                        std::to_string(itemWidth) +
                        " caracteres): o estoque inicial não pode ser calculado.");
    return itemWidth;
}

rt::Date firstOfMonth(rt::Date day) {
    return day.empty() ? day : rt::Date::fromYmd(day.year(), day.month(), 1);
}

}  // namespace

double QUANT_IN(Context& ctx, std::string_view productCode, rt::Date firstDay) {
    dbf::Table& items = ctx.db.area(stock::kItemsAlias);
    dbf::Table& headers = ctx.db.area(stock::kHeadersAlias);
    dbf::Table& types = ctx.db.area(stock::kTypesAlias);
    const dbf::Column codigo(items, "CODIGO"), sequen(items, "SEQUEN"), quant(items, "QUANT");
    const dbf::Column datmov(headers, "DATMOV"), tipmov(headers, "TIPMOV");
    const dbf::Column tipomov(types, "TIPOMOV");

    const unsigned long errorsBefore = ctx.errors.raisedCount();
    const rt::Date bound = firstOfMonth(firstDay);
    double quantity = 0;
    if (!items.seek(std::string(productCode))) return 0;
    // A product's items are few; a walk that does not move (an error answered with Default) or
    // outlasts the table (a damaged index) stops rather than running on.
    for (uint32_t visited = 0, last = 0; !items.eof() && codigo.view(items) == productCode;) {
        const bool before = headers.seek(sequen.value(items)) && datmov.date(headers) < bound;
        if (before && types.seek(tipmov.value(headers))) {
            // A type field wider than one letter holds "E" or "S" followed by blanks.
            std::string_view kind = tipomov.view(types);
            while (!kind.empty() && kind.back() == ' ') kind.remove_suffix(1);
            if (kind == "E") quantity += quant.num(items);
            if (kind == "S") quantity -= quant.num(items);
        }
        last = items.recNo();
        items.skip();
        if (items.recNo() == last || ++visited > items.recCount()) break;
        if (ctx.errors.raisedCount() != errorsBefore) break;  // the caller sees it too
    }
    return quantity;
}

void ESTIN(Context& ctx, const ExportState& state) {
    ctx.db.use(stock::kProducts);
    openIndexed(ctx, stock::kHeaders, stock::kHeadersAlias, stock::kHeadersIndex);
    openIndexed(ctx, stock::kTypes, stock::kTypesAlias, stock::kTypesIndex);
    if (dbf::Table* items = openIndexed(ctx, stock::kItems, stock::kItemsAlias, stock::kItemsIndex))
        items->setOrder(stock::kItemsByProduct);
    const int itemCodeWidth = checkedItemCodeWidth(ctx);
    ctx.db.use(tables::path("ESTIN", state.suffix, ".DBF"), "TMP", true);

    dbf::Table& products = ctx.db.area(stock::kProductsAlias);
    dbf::Table& out = ctx.db.area("TMP");
    products.setOrder(0);  // record order, whatever index file the register has
    const dbf::Column codigo(products, "CODIGO"), ultcusto(products, "ULTCUSTO");
    const dbf::Column filial(out, "FILIAL"), material(out, "MATERIAL"), quant(out, "QUANT"),
        vlUnit(out, "VL_UNIT"), vlTotal(out, "VL_TOTAL"), icmsSt(out, "ICMS_ST"),
        icmsProp(out, "ICMS_PROP"), posse(out, "POSSE");

    std::string code;
    for (products.goTop(); !products.eof(); products.skip()) {
        // A register code narrower than the items' is theirs with trailing blanks.
        code.assign(codigo.view(products));
        code.resize(size_t(itemCodeWidth), ' ');
        // A damaged movement file (an index that did not open, a bad page) fails every seek
        // alike: once is enough to know the quantities cannot be had.
        const unsigned long errorsBefore = ctx.errors.raisedCount();
        const double quantity = QUANT_IN(ctx, code, state.ddataIni);
        if (ctx.errors.raisedCount() != errorsBefore)
            refuse(ctx, "As movimentações do estoque (" + std::string(stock::kItems) + ", " +
                            stock::kHeaders + ", " + stock::kTypes +
                            ") não puderam ser lidas: o estoque inicial não pode ser calculado.");
        const double cost = ultcusto.num(products);
        if (!out.appendBlank()) continue;  // exclusive: only a full disk gets here
        filial.replace(out, "00");
        material.replace(out, materialCode(code));
        quant.replace(out, quantity);
        vlUnit.replace(out, cost);
        // The value of the quantity as the line holds it, with its six decimals.
        vlTotal.replace(out, dbf::decimalReading(cost * quant.num(out)));
        icmsSt.replace(out, 0.0);
        icmsProp.replace(out, 0.0);
        posse.replace(out, 1.0);
    }
    if (out.recCount() > 0) {
        ctx.db.select("TMP");
        out.copyToText(tables::path("ESTIN", state.suffix, ".TXT"));
    }
    ctx.db.closeAll();
}

}  // namespace accounting

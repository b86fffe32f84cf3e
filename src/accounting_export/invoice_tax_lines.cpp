#include "accounting_export/invoice_tax_lines.h"

#include "accounting_export/export_state.h"
#include "accounting_export/export_tables.h"
#include "accounting_export/fiscal_records.h"
#include "accounting_export/invoice_references.h"
#include "accounting_export/ipi_records.h"
#include "accounting_export/source_tables.h"
#include "platform/context/context.h"

namespace accounting {

namespace {

// The tax line's fields, by position.
struct Line {
    explicit Line(const dbf::Table& t)
        : tipo(t.fieldIndex("TIPO")),
          xref(t.fieldIndex("XREF")),
          kind(t.fieldIndex("KDIMPOSTO")),
          base(t.fieldIndex("BASE")),
          rate(t.fieldIndex("ALIQ")),
          rate2(t.fieldIndex("ALIQ2")),
          tax(t.fieldIndex("IMPOSTO")),
          cdfisc(t.fieldIndex("CDFISC")),
          situation(t.fieldIndex("CDTRIB")),
          remark(t.fieldIndex("OBSERVA")),
          icmsIpi(t.fieldIndex("ICMS_IPI")) {}
    int tipo, xref, kind, base, rate, rate2, tax, cdfisc, situation, remark, icmsIpi;

    // The fields both kinds of line fill alike from their own record.
    void fill(dbf::Table& out, std::string_view cfop, const std::string& xrefText,
              const char* kindText, double baseValue, double rateValue, double taxValue,
              double exemptValue, const std::string& remarkText) const {
        out.appendBlank();
        out.replace(tipo, fiscal::isEntryCfop(cfop) ? "E" : "S");
        out.replace(xref, xrefText);
        out.replace(kind, kindText);
        out.replace(base, baseValue);
        out.replace(rate, rateValue);
        out.replace(rate2, 0.0);
        out.replace(tax, taxValue);
        out.replace(cdfisc, fiscal::cfopLayout(cfop));
        out.replace(situation, fiscal::taxSituation(taxValue, exemptValue));
        out.replace(remark, remarkText);
        out.replace(icmsIpi, 0.0);
    }
};

}  // namespace

void FMVI2(Context& ctx, const ExportState& state, const InvoiceReferences& references) {
    ctx.db.closeAll();
    dbf::Table& t50 = fiscal::open(ctx, state, "T50", true);
    IpiRecords ipi(ctx, t50);
    dbf::Table& out = openTable(ctx, tables::path("FMVI2", state.suffix, ".DBF"), "TMP", true);
    const Line line(out);

    const SourceColumn cfo(ctx.errors, t50, "TOTICMCFO"), bas(ctx.errors, t50, "TOTICMBAS"),
        ali(ctx.errors, t50, "COMP50ALI"), icm(ctx.errors, t50, "TOTICMICM"),
        ise(ctx.errors, t50, "TOTICMISE"), obs(ctx.errors, t50, "COMP50OBS");
    for (t50.goTop(); !t50.eof(); t50.skip()) {
        ipi.find();
        const std::string xref = references.xrefOf(t50.recNo());
        line.fill(out, cfo.view(t50), xref, "1", bas.num(t50), ali.num(t50), icm.num(t50),
                  ise.num(t50), obs.text(t50));
        if (ipi.taxed())
            line.fill(out, ipi.cfop(), xref, "2", ipi.base(), ipi.rate(), ipi.tax(), ipi.exempt(),
                      ipi.remark());
    }
    indexByXref(out, tables::path("FMVI2", state.suffix, ".CDX"));
    copyLinesWithXref(out, tables::path("FMVI2", state.suffix, ".TXT"));
    ctx.db.closeAll();
}

}  // namespace accounting

#include "accounting_export/invoice_items.h"

#include <memory>
#include <vector>

#include "accounting_export/export_state.h"
#include "accounting_export/export_tables.h"
#include "accounting_export/fiscal_records.h"
#include "accounting_export/invoice_references.h"
#include "accounting_export/ipi_records.h"
#include "accounting_export/material_code.h"
#include "accounting_export/source_tables.h"
#include "platform/context/context.h"
#include "platform/dbf/number_format.h"

namespace accounting {

namespace {

// An item table (TIPO50P or TIPO50PE) with the fields an item line takes, and which of its
// records were written already.
class ItemRecords {
  public:
    ItemRecords(Context& ctx, const std::string& path, const std::string& alias,
                const std::string& index, int order)
        : table_(openTable(ctx, path, alias)),
          code(ctx.errors, table_, "CODPRO"),
          quantity(ctx.errors, table_, "QTDPRO"),
          price(ctx.errors, table_, "VALPRO"),
          cfop(ctx.errors, table_, "CFOP"),
          rate(ctx.errors, table_, "ALIQICM"),
          discount(ctx.errors, table_, "VALDESC"),
          ipi(ctx.errors, table_, "VALIPI") {
        useIndexOrder(ctx, table_, index, order);
        written_.assign(size_t(table_.recCount()) + 1, false);
    }

    // The item records under the key not written yet, in index order; each counts as written
    // from now on. One pass over the key's entries, however many items an invoice has: a seek
    // passes over the records its filter refuses and stops where the entries that begin with
    // the key end, so a filter that notes each record it is asked about and refuses them all
    // has the seek step through exactly the key's records. (Seeking again for each item would
    // step over all the items written before it: quadratic in the items of one invoice.) A
    // seek that starts over under the index lock meets the records it noted before once more;
    // they count once.
    const std::vector<uint32_t>& unwritten(const std::string& key) {
        run_.clear();
        table_.setFilter([this](const dbf::Table& t) {
            const uint32_t r = t.recNo();
            if (r >= written_.size()) written_.resize(size_t(r) + 1, false);
            if (!written_[r]) {
                written_[r] = true;
                run_.push_back(r);
            }
            return false;
        });
        table_.seek(key);
        table_.clearFilter();
        return run_;
    }

    void goTo(uint32_t recno) { table_.goTo(recno); }
    const dbf::Table& table() const { return table_; }

  private:
    dbf::Table& table_;
    std::vector<bool> written_;
    std::vector<uint32_t> run_;

  public:
    const SourceColumn code, quantity, price, cfop, rate, discount, ipi;
};

// The item line's fields, by position.
struct Line {
    explicit Line(const dbf::Table& t)
        : xref(t.fieldIndex("XREF")),
          material(t.fieldIndex("MATERIAL")),
          quant(t.fieldIndex("QUANT")),
          unitPrice(t.fieldIndex("VL_UNIT")),
          cdfisc(t.fieldIndex("CDFISC")),
          icmsRate(t.fieldIndex("ALIQICM")),
          icmsSituation(t.fieldIndex("TRIBICM")),
          ipiSituation(t.fieldIndex("TRIBIPI")),
          ipiRate(t.fieldIndex("ALIQIPI")),
          icms(t.fieldIndex("ICMSNORMAL")),
          discount(t.fieldIndex("DESCONTO")),
          icmsBase(t.fieldIndex("BC_ICMS")),
          ipiBase(t.fieldIndex("BCALC_IPI")),
          ipi(t.fieldIndex("VL_IPI")),
          stSituation(t.fieldIndex("TRIBST")) {
        for (auto [f, v] :
             {std::pair{"FILIAL", "00"}, std::pair{"TRIBISS", "9"}, std::pair{"IS_SERV", "M"},
              std::pair{"CODAPUR", "00"}, std::pair{"IND_ESP", "00"}, std::pair{"IND_REC", "0"}})
            texts.emplace_back(t.fieldIndex(f), v);
        for (auto [f, v] :
             {std::pair{"RED_BSCALC", 0.0}, std::pair{"BCALC_ST", 0.0}, std::pair{"ALIQISS", 0.0},
              std::pair{"IVA", 0.0}, std::pair{"ALIQ_ST", 0.0}, std::pair{"VL_ST", 0.0},
              std::pair{"ACRESCIMO", 0.0}, std::pair{"ICMS_IPI", 0.0}, std::pair{"MOV_ESTOQ", 1.0}})
            numbers.emplace_back(t.fieldIndex(f), v);
    }
    int xref, material, quant, unitPrice, cdfisc, icmsRate, icmsSituation, ipiSituation, ipiRate,
        icms, discount, icmsBase, ipiBase, ipi, stSituation;
    std::vector<std::pair<int, const char*>> texts;
    std::vector<std::pair<int, double>> numbers;
};

class ItemsStep {
  public:
    ItemsStep(Context& ctx, const ExportState& state, const InvoiceReferences& refs)
        : ctx_(ctx), state_(state), refs_(refs) {}
    void run();

  private:
    void append(const ItemRecords& items, const std::string& xref, const IpiRecords& ipi,
                std::string_view fiscalCfop, const char* icmsSituation);

    Context& ctx_;
    const ExportState& state_;
    const InvoiceReferences& refs_;
    dbf::Table* out_ = nullptr;
    std::unique_ptr<Line> line_;
};

void ItemsStep::run() {
    ctx_.db.closeAll();
    dbf::Table& t50 = fiscal::open(ctx_, state_, "T50", true);
    IpiRecords ipi(ctx_, t50);
    ItemRecords exits(ctx_, ".\\TXB\\TIPO50P.DBF", "T50P", ".\\TXB\\TIPO50P.CDX", 1);
    ItemRecords entries(ctx_, ".\\TXB\\TIPO50PE.DBF", "T50PE", ".\\TXB\\TIPO50PE.CDX", 2);
    out_ = &openTable(ctx_, tables::path("FMVI4", state_.suffix, ".DBF"), "TMP", true);
    line_ = std::make_unique<Line>(*out_);

    const SourceColumn ser(ctx_.errors, t50, "TOTICMSER"), sub(ctx_.errors, t50, "TOTICMSUB"),
        num(ctx_.errors, t50, "TOTICMNUM"), cfo(ctx_.errors, t50, "TOTICMCFO"),
        cgc(ctx_.errors, t50, "TOTICMCGC"), icm(ctx_.errors, t50, "TOTICMICM"),
        ise(ctx_.errors, t50, "TOTICMISE");
    std::string key;
    for (t50.goTop(); !t50.eof(); t50.skip()) {
        ipi.find();
        const std::string xref = refs_.xrefOf(t50.recNo());
        const std::string_view cfop = cfo.view(t50);
        const bool entry = fiscal::isEntryCfop(cfop);
        key.assign(ser.view(t50));
        key += sub.view(t50);
        key += num.view(t50);
        key += cfop.substr(0, 1);
        if (entry) key += cgc.view(t50);  // an entry's items belong to its supplier
        ItemRecords& items = entry ? entries : exits;
        const char* icmsSituation = fiscal::taxSituation(icm.num(t50), ise.num(t50));
        for (const uint32_t item : items.unwritten(key)) {
            items.goTo(item);
            append(items, xref, ipi, cfop, icmsSituation);
        }
    }
    indexByXref(*out_, tables::path("FMVI4", state_.suffix, ".CDX"));
    copyLinesWithXref(*out_, tables::path("FMVI4", state_.suffix, ".TXT"));
    ctx_.db.closeAll();
}

void ItemsStep::append(const ItemRecords& items, const std::string& xref, const IpiRecords& ipi,
                       std::string_view fiscalCfop, const char* icmsSituation) {
    const dbf::Table& it = items.table();
    const Line& l = *line_;
    dbf::Table& out = *out_;
    const double quantity = items.quantity.num(it), price = items.price.num(it);
    const double rate = items.rate.num(it), ipiValue = items.ipi.num(it);

    out.appendBlank();
    out.replace(l.xref, xref);
    out.replace(l.material, materialCode(items.code.view(it)));
    out.replace(l.quant, quantity);
    out.replace(l.unitPrice, price);
    out.replace(l.cdfisc, items.cfop.blank(it) ? fiscalCfop : items.cfop.view(it));
    out.replace(l.icmsRate, rate);
    out.replace(l.icmsSituation, icmsSituation);
    if (ipi.taxed()) out.replace(l.ipiSituation, "1");
    out.replace(l.ipiRate, ipi.taxed() ? ipi.rate() : 0.0);
    out.replace(l.icms, rate > 0 ? dbf::decimalReading(quantity * price * rate / 100) : 0.0);
    out.replace(l.discount, items.discount.num(it));
    out.replace(l.icmsBase, rate > 0 ? dbf::decimalReading(quantity * price) : 0.0);
    out.replace(l.ipiBase, ipiValue > 0 ? dbf::decimalReading(quantity * price) : 0.0);
    out.replace(l.ipi, ipiValue);
    for (const auto& [f, v] : l.texts) out.replace(f, v);
    for (const auto& [f, v] : l.numbers) out.replace(f, v);
    // What the field holds after its rounding decides: an amount that rounds to 0.00, or did
    // not fit and holds asterisks, is no ICMS.
    out.replace(l.stSituation, out.num(l.icms) > 0 ? "1" : "3");
}

}  // namespace

void FMVI4(Context& ctx, const ExportState& state, const InvoiceReferences& references) {
    ItemsStep(ctx, state, references).run();
}

}  // namespace accounting

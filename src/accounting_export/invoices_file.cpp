#include "accounting_export/invoices_file.h"

#include <cmath>
#include <optional>

#include "accounting_export/export_state.h"
#include "accounting_export/export_tables.h"
#include "accounting_export/fiscal_records.h"
#include "accounting_export/invoice_references.h"
#include "accounting_export/party_code.h"
#include "accounting_export/report_texts.h"
#include "accounting_export/source_column.h"
#include "accounting_export/source_tables.h"
#include "accounting_export/validation_report.h"
#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace accounting {

namespace {

namespace text = report_text;

// A report line's fixed pieces in code page 1252.
struct Fault {
    explicit Fault(const text::InvoiceFault& f)
        : lead(rt::utf8ToAnsi(f.lead)),
          middle(rt::utf8ToAnsi(f.middle)),
          tail(rt::utf8ToAnsi(f.tail)) {}
    std::string lead, middle, tail;
};

// The fiscal record's fields that the step reads.
struct Record {
    Record(rt::ErrorHandler& e, const dbf::Table& t)
        : sit(e, t, "TOTICMSIT"),
          cgc(e, t, "TOTICMCGC"),
          num(e, t, "TOTICMNUM"),
          dat(e, t, "TOTICMDAT"),
          cfo(e, t, "TOTICMCFO"),
          est(e, t, "TOTICMEST"),
          ser(e, t, "TOTICMSER"),
          val(e, t, "TOTICMVAL"),
          nff(e, t, "COMP50NFF"),
          issued(e, t, "COMP50DAT"),
          esp(e, t, "COMP50ESP"),
          modelo(e, t, "MODELO"),
          obs(e, t, "OBS") {}
    SourceColumn sit, cgc, num, dat, cfo, est, ser, val, nff, issued, esp, modelo, obs;
};

// The invoice line's fields, by position.
struct Line {
    explicit Line(const dbf::Table& t)
        : tipo(t.fieldIndex("TIPO")),
          nfiscal(t.fieldIndex("NFISCAL")),
          nfiscal2(t.fieldIndex("NFISCAL2")),
          xref(t.fieldIndex("XREF")),
          emissao(t.fieldIndex("EMISSAO")),
          entrada(t.fieldIndex("ENTRADA")),
          cdfisc(t.fieldIndex("CDFISC")),
          cp(t.fieldIndex("CP")),
          especie(t.fieldIndex("ESPECIE")),
          serie(t.fieldIndex("SERIE")),
          vlctabil(t.fieldIndex("VLCTABIL")),
          uf(t.fieldIndex("UF")),
          tipdoc(t.fieldIndex("TIPDOC")),
          tipdocfisc(t.fieldIndex("TIPDOCFISC")),
          situacao(t.fieldIndex("SITUACAO")),
          saida(t.fieldIndex("SAIDA")) {
        for (const char* f : {"FILIAL", "UNIDADE"}) twoZeros.push_back(t.fieldIndex(f));
        for (const char* f :
             {"VL_VISTA", "VLCTBRURAL", "CXAVALOR", "FATUR_3", "FATUR_35", "FATUR_8", "FATUR_20",
              "ITENSCAN", "VL_FRETE", "VL_SEG", "VL_DA", "NUMDESPEXD", "VALDESPEXD", "CODMOEDEXD"})
            zeros.push_back(t.fieldIndex(f));
        visaPrazo = t.fieldIndex("VISTAPRAZO");
    }
    int tipo, nfiscal, nfiscal2, xref, emissao, entrada, cdfisc, cp, especie, serie, vlctabil, uf,
        tipdoc, tipdocfisc, situacao, saida, visaPrazo;
    std::vector<int> twoZeros, zeros;
};

class InvoicesStep {
  public:
    InvoicesStep(Context& ctx, ExportState& state, InvoiceReferences& refs)
        : ctx_(ctx),
          state_(state),
          refs_(refs),
          report_(ctx.os, std::string(text::kInvoicesReport)) {}

    void run();

  private:
    void openTables();
    void indexInvoices();
    void check(const Record& r, const dbf::Table& t);
    void fault(const Fault& f, const Record& r, const dbf::Table& t, const SourceColumn& field);
    void append(const Record& r, const dbf::Table& t);

    Context& ctx_;
    ExportState& state_;
    InvoiceReferences& refs_;
    ValidationReport report_;
    bool faulty_ = false;
    dbf::Table *clients_ = nullptr, *suppliers_ = nullptr, *t50_ = nullptr, *out_ = nullptr;
    std::optional<std::string> companyState_;  // none: TIPO10 holds no record
    std::optional<Line> line_;
};

void InvoicesStep::openTables() {
    clients_ = &openTable(ctx_, ".\\TXB\\LISCLI.DBF", "LISCLI");
    useIndexOrder(ctx_, *clients_, ".\\TXB\\LISCLI.CDX", 3);
    suppliers_ = &openTable(ctx_, ".\\TXB\\LISEMI.DBF", "LISEMI");
    useIndexOrder(ctx_, *suppliers_, ".\\TXB\\LISEMI.CDX", 2);
    dbf::Table& t10 = openTable(ctx_, ".\\TXB\\TIPO10.DBF", "T10");
    if (t10.order() != 0) t10.setOrder(0);
    t10.goTop();
    if (!t10.eof()) companyState_ = SourceColumn(ctx_.errors, t10, "CADEMPEST").view(t10);
    t50_ = &fiscal::open(ctx_, state_, "T50", true);

    const std::string dbfPath = tables::path("FMVIM", state_.suffix, ".DBF");
    out_ = &openTable(ctx_, dbfPath, "TMP", true);
    line_.emplace(*out_);
}

// The invoices' order, TIPO + NFISCAL + SERIE + CDFISC + XREF, built once the lines are in (one
// sort instead of keeping the order while a million lines arrive in another order).
void InvoicesStep::indexInvoices() {
    dbf::IndexSpec spec;
    spec.keyExpression = "TIPO+NFISCAL+SERIE+CDFISC+XREF";
    spec.keyType = 'C';
    spec.keyLength = 25;
    spec.key = [l = *line_](const dbf::Table& t) {
        std::string key;
        key.reserve(25);
        for (int f : {l.tipo, l.nfiscal, l.serie, l.cdfisc, l.xref}) key += t.view(f);
        return dbf::KeyValue(std::move(key));
    };
    out_->createIndex(tables::path("FMVIM", state_.suffix, ".CDX"), spec);
}

void InvoicesStep::run() {
    refs_.clear();
    openTables();
    const Record r(ctx_.errors, *t50_);
    for (t50_->goTop(); !t50_->eof(); t50_->skip()) {
        check(r, *t50_);
        if (!faulty_) append(r, *t50_);
    }
    indexInvoices();
    if (out_->recCount() > 0) out_->copyToText(tables::path("FMVIM", state_.suffix, ".TXT"));
    ctx_.db.closeAll();
    report_.close();
    if (faulty_) {
        showReport(ctx_, report_.path());
        endProgramAfterFailedExport(ctx_);
    }
}

void InvoicesStep::fault(const Fault& f, const Record& r, const dbf::Table& t,
                         const SourceColumn& field) {
    std::string line = f.lead;
    line += field.view(t);
    line += f.middle;
    line += r.num.view(t);
    line += text::kBeforeDate;
    line += r.dat.date(t).toString();
    line += f.tail;
    report_.line(line);
    faulty_ = true;
}

void InvoicesStep::check(const Record& r, const dbf::Table& t) {
    static const Fault kE1(text::kE1), kE2(text::kE2), kE3(text::kE3), kE4(text::kE4),
        kE5(text::kE5), kS1(text::kS1), kS2(text::kS2), kS3(text::kS3), kS4(text::kS4),
        kS5(text::kS5);
    const std::string_view cfop = r.cfo.view(t);
    const char c = cfop.empty() ? ' ' : cfop[0];
    const std::string_view sit = r.sit.view(t);
    const bool entry = !sit.empty() && sit[0] == '1';
    const bool sameState = companyState_ && r.est.view(t) == *companyState_;

    if (!r.cgc.blank(t)) {
        const std::string_view cgc = r.cgc.view(t);
        if (cgc.find_first_of("./") != std::string_view::npos)
            fault(entry ? kE1 : kS1, r, t, r.cgc);
        dbf::Table& parties = entry ? *suppliers_ : *clients_;
        if (!parties.seek(std::string(cgc))) fault(entry ? kE2 : kS2, r, t, r.cgc);
    }
    if (entry) {
        if (c == '5' || c == '6' || c == '7') fault(kE3, r, t, r.cfo);
        if (sameState ? c != '1' : c == '1') fault(sameState ? kE4 : kE5, r, t, r.cfo);
    } else {
        if (c == '1' || c == '2' || c == '3') fault(kS3, r, t, r.cfo);
        if (sameState ? c != '5' : c == '5') fault(sameState ? kS4 : kS5, r, t, r.cfo);
    }
}

void InvoicesStep::append(const Record& r, const dbf::Table& t) {
    const Line& l = *line_;
    dbf::Table& out = *out_;
    const std::string_view cfop = r.cfo.view(t);
    const bool entry = fiscal::isEntryCfop(cfop);
    const uint32_t xref = uint32_t(std::llround(state_.nxref));
    state_.nxref += 1;

    out.appendBlank();
    out.replace(l.tipo, entry ? "E" : "S");
    out.replace(l.nfiscal, r.num.view(t));
    out.replace(l.nfiscal2, entry ? r.num.view(t) : r.nff.view(t));
    for (int f : l.twoZeros) out.replace(f, "00");
    out.replace(l.xref, xrefText(xref));
    out.replace(l.emissao, entry ? r.issued.dateText(t) : r.dat.dateText(t));
    out.replace(l.entrada, r.dat.dateText(t));
    out.replace(l.cdfisc, fiscal::cfopLayout(cfop));
    out.replace(l.cp, partyCodeOfFiscalRecord(r.cgc.view(t)));
    out.replace(l.especie, r.esp.view(t));
    out.replace(l.serie, r.ser.view(t));
    out.replace(l.vlctabil, r.val.num(t));
    out.replace(l.uf, r.est.view(t));
    out.replace(l.visaPrazo, "2");
    out.replace(l.tipdoc, entry ? "T" : "P");
    out.replace(l.tipdocfisc, r.modelo.view(t));
    if (rt::upperAscii(r.obs.text(t)).find("CANCELADA") != std::string::npos)
        out.replace(l.situacao, "S");
    if (!entry) out.replace(l.saida, r.dat.dateText(t));
    for (int f : l.zeros) out.replace(f, 0.0);
    refs_.assign(t.recNo(), xref);
}

}  // namespace

void FMVIM(Context& ctx, ExportState& state, InvoiceReferences& references) {
    InvoicesStep(ctx, state, references).run();
}

}  // namespace accounting

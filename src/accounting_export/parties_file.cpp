#include "accounting_export/parties_file.h"

#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "accounting_export/document_number.h"
#include "accounting_export/export_state.h"
#include "accounting_export/export_tables.h"
#include "accounting_export/fiscal_records.h"
#include "accounting_export/party_code.h"
#include "accounting_export/report_texts.h"
#include "accounting_export/source_column.h"
#include "accounting_export/source_tables.h"
#include "accounting_export/validation_report.h"
#include "platform/context/context.h"
#include "platform/dbf/number_format.h"
#include "platform/runtime/code_page.h"
#include "shared/temp_file.h"

namespace accounting {

namespace {

namespace text = report_text;

// The fields of a register that the step reads: clients and suppliers name most of them
// differently.
struct Register {
    const char* alias;
    const char* path;
    const char* name;
    const char* number;
    const char* state;
    const char* registration;
    const char* street;
    const char* city;
    const char* postalCode;
    const char* district;
    bool clients;
};

const Register kClients{"CLI",  ".\\TXB\\LISCLI.DBF", "NOME",   "CGC", "ESTADO",
                        "INSC", "ENDERECO",           "CIDADE", "CEP", "BAIRRO",
                        true};
const Register kSuppliers{"FOR",       ".\\TXB\\LISEMI.DBF", "LISEMINOM", "LISEMICGC",
                          "LISEMIEST", "LISEMIINS",          "LISEMIEND", "LISEMICID",
                          "LISEMICEP", "LISEMIBAI",          false};

// The same in every line of SRC.DBF.
const std::pair<const char*, const char*> kFixedTexts[] = {
    {"E_CDFISC", "1.101"},  {"E_ESPECIE", "NF "},
    {"E_SERIE", "1"},       {"S_CDFISC", "5.101"},
    {"ONDERESTO", "2"},     {"ONDERCLI", "2"},
    {"ISRURAL", "1"},       {"BUYCAIXAH", "Compra Cf. NF:  #NF# de #FORN#"},
    {"TIPO_CP", "1"},       {"E_CDFISC2", "1.101"},
    {"S_CDFISC2", "5.101"}, {"TIPODOC", "01"},
    {"TIPOEMPR", "1"},
};
const std::pair<const char*, double> kFixedNumbers[] = {
    {"BASE_RED", 100}, {"ALIQ_IPI", 0},   {"BASE_REDCL", 100},
    {"RETENCS", 0},    {"DIFALIICM1", 0}, {"DIFALIICM2", 0},
};

const std::string kTemp50 = "temp50";
const std::string kWorkAlias = "TMP";

// A whole number as six digits, zero-filled on the left ("-00005" for -5); asterisks when it
// needs more places.
std::string sixDigits(double value) {
    std::optional<std::string> s = dbf::formatNumber(value, 6, 0);
    if (!s) return "******";
    std::string& out = *s;
    const size_t digits = out.find_first_not_of(' ');
    const bool negative = out[digits] == '-';
    for (size_t i = 0; i < digits + (negative ? 1 : 0); ++i) out[i] = '0';
    if (negative) out[0] = '-';
    return out;
}

class PartiesStep {
  public:
    // The work index's name is drawn before the report is made.
    PartiesStep(Context& ctx, const ExportState& state)
        : ctx_(ctx),
          state_(state),
          workIndex_(drawWorkIndexName()),
          report_(ctx.os, std::string(text::kPartiesReport)) {}

    void run();

  private:
    std::string drawWorkIndexName();
    void openTables();
    void indexByCode();
    void pass(const Register& reg);
    void problem(const std::string& line, bool fatal);
    bool hasMovement(const std::string& number);
    void append(const Register& reg, const dbf::Table& src, const std::string& code,
                const std::string& number);

    Context& ctx_;
    const ExportState& state_;
    std::string workIndex_;
    ValidationReport report_;
    bool problem_ = false, fatal_ = false;
    // The party codes SRC.DBF holds: the table is this step's alone, opened exclusively.
    std::unordered_set<std::string> written_;
    dbf::Table* t50_ = nullptr;
    dbf::Table* out_ = nullptr;
};

std::string PartiesStep::drawWorkIndexName() {
    // A directory without a free name goes to the error dialog with Retry.
    return shared::TEMPFILE(ctx_.os, ctx_.errors, "IDX");
}

void PartiesStep::openTables() {
    // Fiscal records by the other party's number, to find a party's movement by a seek.
    t50_ = &fiscal::open(ctx_, state_, "T50", false);
    const SourceColumn number(ctx_.errors, *t50_, "TOTICMCGC");
    const int width = t50_->fields()[size_t(t50_->fieldIndex("TOTICMCGC"))].length;
    dbf::IndexSpec byNumber;
    byNumber.keyExpression = "TOTICMCGC";
    byNumber.keyType = 'C';
    byNumber.keyLength = width;
    byNumber.key = [number](const dbf::Table& t) {
        return dbf::KeyValue(std::string(number.view(t)));
    };
    t50_->createIndex(kTemp50, byNumber);

    for (const Register* reg : {&kClients, &kSuppliers}) {
        dbf::Table& t = openTable(ctx_, reg->path, reg->alias);
        if (t.order() != 0) t.setOrder(0);  // walked in stored record order
    }

    out_ = &openTable(ctx_, tables::path("SRC", "", ".DBF"), kWorkAlias, true);
}

// The work index by party code and name, built once the lines are in: it orders SRC.TXT.
void PartiesStep::indexByCode() {
    dbf::IndexSpec byCode;
    byCode.keyExpression = "CP+LEFT(UPPER(NOME),40)";
    byCode.keyType = 'C';
    byCode.keyLength = 50;
    byCode.key = [cp = out_->fieldIndex("CP"),
                  name = out_->fieldIndex("NOME")](const dbf::Table& t) {
        std::string key(t.view(cp));
        key += rt::upperAscii(t.view(name));
        return dbf::KeyValue(std::move(key));
    };
    out_->createIndex(workIndex_, byCode);
}

void PartiesStep::run() {
    report_.line(rt::utf8ToAnsi(text::kPartiesTitle));
    report_.line(text::kPartiesRule);
    report_.line("");

    openTables();
    pass(kClients);
    pass(kSuppliers);
    indexByCode();
    if (out_->recCount() > 0) out_->copyToText(tables::path("SRC", "", ".TXT"));
    ctx_.db.closeAll();
    report_.close();

    if (fatal_) {
        showReport(ctx_, report_.path());
        endProgramAfterFailedExport(ctx_);
    }
    if (problem_) showReport(ctx_, report_.path());
}

void PartiesStep::problem(const std::string& line, bool fatal) {
    report_.line(line);
    problem_ = true;
    fatal_ = fatal_ || fatal;
}

bool PartiesStep::hasMovement(const std::string& number) {
    // The seek passes over records outside the period and of other CFOPs.
    return t50_->seek(number);
}

void PartiesStep::pass(const Register& reg) {
    dbf::Table& src = ctx_.db.area(reg.alias);
    const SourceColumn name(ctx_.errors, src, reg.name), number(ctx_.errors, src, reg.number),
        state(ctx_.errors, src, reg.state);
    static const std::string kPrefixes[2] = {rt::utf8ToAnsi(text::kSupplier),
                                             rt::utf8ToAnsi(text::kClient)};
    static const std::string kInvalidClose = rt::utf8ToAnsi(text::kInvalidCnpjClose);
    const std::string& prefix = kPrefixes[reg.clients ? 1 : 0];

    for (src.goTop(); !src.eof(); src.skip()) {
        const std::string_view st = state.view(src);
        if (rt::rtrim(rt::upperAscii(st)) == "EX") continue;  // abroad: no CNPJ to check
        const std::string doc = LIMPASTR(number.view(src));
        if (doc.size() != 14 && doc.size() != 11) {
            problem(prefix + rt::upperAscii(name.view(src)) + std::string(text::kNoDocument),
                    false);
            continue;
        }
        if (state.blank(src)) {
            problem(prefix + rt::upperAscii(name.view(src)) + std::string(text::kNoState), false);
            continue;
        }
        if (!CGC(doc)) {
            problem(prefix + rt::upperAscii(name.view(src)) + std::string(text::kInvalidCnpjOpen) +
                        cnpjLayout(doc) + kInvalidClose,
                    true);
            continue;
        }
        const std::string code = partyCode(doc);
        if (written_.count(code)) continue;  // the first party with a code wins
        if (!hasMovement(doc)) continue;
        append(reg, src, code, doc);
        written_.insert(code);
    }
}

void PartiesStep::append(const Register& reg, const dbf::Table& src, const std::string& code,
                         const std::string& doc) {
    auto col = [&](const char* field) { return SourceColumn(ctx_.errors, src, field); };
    dbf::Table& out = *out_;
    out.appendBlank();
    for (const auto& [field, value] : kFixedTexts) out.replace(field, value);
    for (const auto& [field, value] : kFixedNumbers) out.replace(field, value);
    out.replace("SELCAIXAH",
                reg.clients ? "Receita Cf. NF: #NF# p/ #CLI#" : "Receita Cf. NF: #NF# p/ #FOR#");
    out.replace("CLIENTE", reg.clients ? "S" : "N");
    out.replace("FORNEC", reg.clients ? "N" : "S");
    if (reg.clients) out.replace("DATA_INCL", "20100101");

    const std::string_view name = col(reg.name).view(src);
    const std::string_view street = col(reg.street).view(src);
    out.replace("CP", code);
    out.replace("NOME", std::string(name));
    out.replace("FANTASIA", std::string(name));
    out.replace("ENDERECO", std::string(street));
    out.replace("LOGR", std::string(street));
    out.replace("CIDADE", std::string(col(reg.city).view(src)));
    out.replace("CEP", std::string(col(reg.postalCode).view(src)));
    out.replace("UF", std::string(col(reg.state).view(src)));
    out.replace("BAIRRO", std::string(col(reg.district).view(src)));
    out.replace("CPLLOGR", std::string(col("COMPLEMTO").view(src)));
    out.replace("TELEFONE", std::string(col("FONE").view(src)));
    out.replace("MUNICIPIO", std::string(col("CODIBGE").view(src)));
    out.replace("NO_LOGR", sixDigits(col("NUMERO").num(src)));
    const bool cnpj = doc.size() == 14;
    out.replace("CGC", cnpj ? cnpjLayout(doc) : cpfLayout(doc));
    const SourceColumn registration = col(reg.registration);
    out.replace("INSCR_EST", cnpj && !registration.blank(src) ? std::string(registration.view(src))
                                                              : std::string("ISENTO"));
}

}  // namespace

void SRC(Context& ctx, const ExportState& state) {
    PartiesStep(ctx, state).run();
}

}  // namespace accounting

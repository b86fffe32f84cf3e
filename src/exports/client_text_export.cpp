#include "client_text_export.h"

#include <stdexcept>

#include "client_text_layouts.h"
#include "platform/context/context.h"
#include "platform/runtime/code_page.h"
#include "shared/temp_file.h"

namespace exports {

namespace {

namespace layout = client_text;

const std::string kCrLf = "\r\n";
const std::string kTitle = "Atenção";
const std::string kWorkAlias = "TMP";

// Ends the export with a stop box; thrown where going on would wait without end or fail on
// every later step.
struct Abandon {
    std::string message;
};

// The work table and the five source tables; other tables of the run stay as they are.
void closeExportTables(Context& ctx) {
    for (const char* alias : {"TMP", "CADTRA", "CADCLI", "CADTTR", "CADFOR", "CADTTP"})
        if (ctx.db.find(alias)) ctx.db.close(alias);
}

rt::Date firstOfMonth(rt::Date day) {
    return rt::Date::fromYmd(day.year(), day.month(), 1);
}

rt::Date lastOfMonth(rt::Date day) {
    const int y = day.month() == 12 ? day.year() + 1 : day.year();
    const int m = day.month() == 12 ? 1 : day.month() + 1;
    return rt::Date::fromJulian(rt::Date::fromYmd(y, m, 1).julian() - 1);
}

class ClientTextExport {
  public:
    explicit ClientTextExport(Context& ctx) : ctx_(ctx) {}

    void run();

  private:
    std::string drawWorkName();
    dbf::Table& createWorkTable(const std::vector<dbf::FieldDef>& fields);
    void keepRecordOrder(const std::string& alias);
    void openSources();
    void ensureOutputFolder();
    void copyOut(const std::string& baseName);

    void writePayables();
    void writeReceivables();
    void writeSuppliers();
    void writeClients();
    void writeCarriers();

    Context& ctx_;
    std::string message_;
    std::string workName_;
    rt::Date first_, last_;
    bool byEmission_ = false;
};

std::string ClientTextExport::drawWorkName() {
    try {
        return shared::TEMPFILE(ctx_.os, "DBF");
    } catch (const std::runtime_error&) {
        throw Abandon{
            "Não há nome livre para a tabela de trabalho (TEMP0000.DBF a TEMP9999.DBF) "
            "no diretório do sistema." +
            kCrLf + "A exportação foi interrompida."};
    }
}

dbf::Table& ClientTextExport::createWorkTable(const std::vector<dbf::FieldDef>& fields) {
    ctx_.db.create(workName_, fields);
    ctx_.db.use(workName_, kWorkAlias, true);
    // A refused open leaves the alias unused: its first use goes to the error dialog.
    return ctx_.db.area(kWorkAlias);
}

// Titles and carriers are walked in record order, whatever their own index files hold. A table
// whose open was refused is left alone here: its first real use reports it.
void ClientTextExport::keepRecordOrder(const std::string& alias) {
    if (dbf::Table* t = ctx_.db.find(alias)) t->setOrder(0);
}

void ClientTextExport::openSources() {
    ctx_.db.use(".\\BIL\\CADTRA.DBF", "CADTRA");
    keepRecordOrder("CADTRA");
    ctx_.db.use(".\\ARC\\CADCLI.DBF", "CADCLI");
    ctx_.db.area("CADCLI").clearIndexes();
    ctx_.db.area("CADCLI").addIndex(".\\ARC\\CADCLI.CDX");
    ctx_.db.use(".\\ARC\\CADTTR.DBF", "CADTTR");
    keepRecordOrder("CADTTR");
    ctx_.db.use(".\\APY\\CADFOR.DBF", "CADFOR");
    ctx_.db.area("CADFOR").clearIndexes();
    ctx_.db.area("CADFOR").addIndex(".\\APY\\CADFOR.CDX");
    ctx_.db.use(".\\APY\\CADTTP.DBF", "CADTTP");
    keepRecordOrder("CADTTP");

    const std::string dateField = byEmission_ ? "DATEMI" : "DATVEN";  // kept by the filter
    auto inPeriod = [dateField, first = first_, last = last_](const dbf::Table& t) {
        const rt::Date d = t.date(dateField);
        return !d.empty() && first <= d && d <= last;
    };
    ctx_.db.area("CADTTP").setFilter(inPeriod);
    ctx_.db.area("CADTTR").setFilter(inPeriod);
}

void ClientTextExport::ensureOutputFolder() {
    if (ctx_.os.dirExists(".\\TXT") || ctx_.os.makeDir(".\\TXT")) return;
    // Nothing could ever be written there; stop instead of failing on every copy.
    throw Abandon{"Não foi possível criar a pasta " + std::string(1, ctx_.os.currentDrive()) +
                  ":\\" + ctx_.os.currentDirNoDrive() + "\\TXT." + kCrLf +
                  "A exportação foi interrompida."};
}

void ClientTextExport::copyOut(const std::string& baseName) {
    ensureOutputFolder();
    // The full path as the system shows it: at the root of a drive the current directory is
    // empty and the path holds two backslashes after the letter.
    const std::string prefix = std::string(1, ctx_.os.currentDrive()) + ":\\" +
                               ctx_.os.currentDirNoDrive() + "\\TXT\\" + baseName;
    ctx_.db.select(kWorkAlias);
    dbf::Table& work = ctx_.db.area(kWorkAlias);
    work.copyTo(prefix + ".DBF");
    work.copyToText(prefix + ".TXT");
    ctx_.db.close(kWorkAlias);
    message_ += prefix + ".TXT" + kCrLf;
}

// Field names built once: the engine takes names as strings, and the title walks name ten
// fields for each of up to millions of records.
namespace name {
const std::string NUMTIT = "NUMTIT", CODFOR = "CODFOR", CODCLI = "CODCLI", DATEMI = "DATEMI",
                  DATVEN = "DATVEN", VALOR = "VALOR", CODIGO = "CODIGO", NOME = "NOME",
                  TIPOCLI = "TIPOCLI", ENDERECO = "ENDERECO", BAIRRO = "BAIRRO", ESTADO = "ESTADO",
                  CIDADE = "CIDADE", CEP = "CEP", CGC = "CGC", INSC = "INSC", CONTATO = "CONTATO",
                  TELEX = "TELEX", DESCRICAO = "DESCRICAO";
const std::string E2_NUM = "E2_NUM", E2_FORNECE = "E2_FORNECE", E2_NOMFOR = "E2_NOMFOR",
                  E2_EMISSAO = "E2_EMISSAO", E2_VENCTO = "E2_VENCTO", E2_VENCREA = "E2_VENCREA",
                  E2_VALOR = "E2_VALOR", E2_VLCRUZ = "E2_VLCRUZ", E2_LFFORMA = "E2_LFFORMA";
const std::string E1_NUM = "E1_NUM", E1_CLIENTE = "E1_CLIENTE", E1_NOMCLI = "E1_NOMCLI",
                  E1_EMISSAO = "E1_EMISSAO", E1_VENCTO = "E1_VENCTO", E1_VENCREA = "E1_VENCREA",
                  E1_VALOR = "E1_VALOR", E1_VLCRUZ = "E1_VLCRUZ";
const std::string A2_COD = "A2_COD", A2_NOME = "A2_NOME", A2_NREDUZ = "A2_NREDUZ",
                  A2_END = "A2_END", A2_BAIRRO = "A2_BAIRRO", A2_EST = "A2_EST", A2_MUN = "A2_MUN",
                  A2_ESTADO = "A2_ESTADO", A2_CEP = "A2_CEP", A2_CGC = "A2_CGC",
                  A2_INSCR = "A2_INSCR", A2_CODPAIS = "A2_CODPAIS";
const std::string A1_COD = "A1_COD", A1_NOME = "A1_NOME", A1_PESSOA = "A1_PESSOA",
                  A1_NREDUZ = "A1_NREDUZ", A1_TIPO = "A1_TIPO", A1_END = "A1_END",
                  A1_EST = "A1_EST", A1_MUN = "A1_MUN", A1_BAIRRO = "A1_BAIRRO",
                  A1_ESTADO = "A1_ESTADO", A1_CEP = "A1_CEP", A1_CONTATO = "A1_CONTATO",
                  A1_INSCR = "A1_INSCR", A1_CODPAIS = "A1_CODPAIS", A1_EMAIL = "A1_EMAIL";
const std::string A4_COD = "A4_COD", A4_NOME = "A4_NOME";
}  // namespace name

// A text field's bytes into a reused buffer, after an optional prefix: no allocation once the
// buffer has grown to the widest field.
const std::string& text(std::string& buffer, std::string_view bytes, std::string_view prefix = {}) {
    buffer.assign(prefix);
    buffer.append(bytes);
    return buffer;
}

void ClientTextExport::writePayables() {
    dbf::Table& work = createWorkTable(layout::kPayables);
    openSources();
    dbf::Table& titles = ctx_.db.area("CADTTP");
    dbf::Table& suppliers = ctx_.db.area("CADFOR");
    const std::string one = "1";
    std::string code, buffer;
    for (titles.goTop(); !titles.eof(); titles.skip()) {
        code.assign(titles.view(name::CODFOR));
        suppliers.seek(dbf::KeyValue(code));
        const rt::Date due = titles.date(name::DATVEN);
        const double value = titles.num(name::VALOR);
        work.appendBlank();
        work.replace(name::E2_NUM, text(buffer, titles.view(name::NUMTIT)));
        work.replace(name::E2_FORNECE, text(buffer, code, "0"));
        work.replace(name::E2_NOMFOR, text(buffer, suppliers.view(name::NOME)));  // blank: none
        work.replace(name::E2_EMISSAO, titles.date(name::DATEMI));
        work.replace(name::E2_VENCTO, due);
        work.replace(name::E2_VENCREA, due);
        work.replace(name::E2_VALOR, value);
        work.replace(name::E2_VLCRUZ, value);
        work.replace(name::E2_LFFORMA, one);
    }
    copyOut("PAGAR_" + first_.dtos() + "_" + last_.dtos());
}

void ClientTextExport::writeReceivables() {
    // The name drawn before is the payables work table's, which exists now.
    while (ctx_.os.fileExists(workName_)) workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kReceivables);
    dbf::Table& titles = ctx_.db.area("CADTTR");
    dbf::Table& clients = ctx_.db.area("CADCLI");
    std::string code, buffer;
    for (titles.goTop(); !titles.eof(); titles.skip()) {
        code.assign(titles.view(name::CODCLI));
        clients.seek(dbf::KeyValue(code));
        const rt::Date due = titles.date(name::DATVEN);
        const double value = titles.num(name::VALOR);
        work.appendBlank();
        work.replace(name::E1_NUM, text(buffer, titles.view(name::NUMTIT)));
        work.replace(name::E1_CLIENTE, text(buffer, code, "0"));
        work.replace(name::E1_NOMCLI, text(buffer, clients.view(name::NOME)));
        work.replace(name::E1_EMISSAO, titles.date(name::DATEMI));
        work.replace(name::E1_VENCTO, due);
        work.replace(name::E1_VENCREA, due);
        work.replace(name::E1_VALOR, value);
        work.replace(name::E1_VLCRUZ, value);
    }
    copyOut("RECEBER_" + first_.dtos() + "_" + last_.dtos());
}

void ClientTextExport::writeSuppliers() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kSuppliers);
    dbf::Table& suppliers = ctx_.db.area("CADFOR");
    const std::string country(layout::kCountryBrazil);
    std::string nome, state, buffer;
    for (suppliers.goTop(); !suppliers.eof(); suppliers.skip()) {
        nome.assign(suppliers.view(name::NOME));
        state.assign(suppliers.view(name::ESTADO));
        work.appendBlank();
        work.replace(name::A2_COD, text(buffer, suppliers.view(name::CODIGO), "0"));
        work.replace(name::A2_NOME, nome);
        work.replace(name::A2_NREDUZ, nome);
        work.replace(name::A2_END, text(buffer, suppliers.view(name::ENDERECO)));
        work.replace(name::A2_BAIRRO, text(buffer, suppliers.view(name::BAIRRO)));
        work.replace(name::A2_EST, state);
        work.replace(name::A2_MUN, text(buffer, suppliers.view(name::CIDADE)));
        work.replace(name::A2_ESTADO, NOMEEST(state));
        work.replace(name::A2_CEP, text(buffer, suppliers.view(name::CEP)));
        work.replace(name::A2_CGC, text(buffer, suppliers.view(name::CGC)));
        work.replace(name::A2_INSCR, text(buffer, suppliers.view(name::INSC)));
        work.replace(name::A2_CODPAIS, country);
    }
    copyOut("FORNECEDORES");
}

void ClientTextExport::writeClients() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kClients);
    dbf::Table& clients = ctx_.db.area("CADCLI");
    const std::string country(layout::kCountryBrazil), blank = " ";
    std::string nome, state, buffer;
    for (clients.goTop(); !clients.eof(); clients.skip()) {
        nome.assign(clients.view(name::NOME));
        state.assign(clients.view(name::ESTADO));
        work.appendBlank();
        work.replace(name::A1_COD, text(buffer, clients.view(name::CODIGO), "0"));
        work.replace(name::A1_NOME, nome);
        work.replace(name::A1_PESSOA, text(buffer, clients.view(name::TIPOCLI)));
        work.replace(name::A1_NREDUZ, nome);
        work.replace(name::A1_TIPO, blank);
        work.replace(name::A1_END, text(buffer, clients.view(name::ENDERECO)));
        work.replace(name::A1_EST, state);
        work.replace(name::A1_MUN, text(buffer, clients.view(name::CIDADE)));
        work.replace(name::A1_BAIRRO, text(buffer, clients.view(name::BAIRRO)));
        work.replace(name::A1_ESTADO, NOMEEST(state));
        work.replace(name::A1_CEP, text(buffer, clients.view(name::CEP)));
        work.replace(name::A1_CONTATO, text(buffer, clients.view(name::CONTATO)));
        work.replace(name::A1_INSCR, text(buffer, clients.view(name::INSC)));
        work.replace(name::A1_CODPAIS, country);
        work.replace(name::A1_EMAIL, text(buffer, clients.view(name::TELEX)));
    }
    copyOut("CLIENTES");
}

void ClientTextExport::writeCarriers() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kCarriers);
    dbf::Table& carriers = ctx_.db.area("CADTRA");
    std::string buffer;
    for (carriers.goTop(); !carriers.eof(); carriers.skip()) {
        work.appendBlank();
        work.replace(name::A4_COD, text(buffer, carriers.view(name::CODIGO), "000"));
        work.replace(name::A4_NOME, text(buffer, carriers.view(name::DESCRICAO)));
    }
    copyOut("TRANSPORTADORAS");
}

void ClientTextExport::run() {
    message_ = "Foram gerados os arquivos: " + kCrLf + kCrLf;
    std::string answer = " ";
    workName_ = drawWorkName();
    const rt::Date today = rt::Date::today();
    first_ = firstOfMonth(today);
    last_ = lastOfMonth(today);

    ctx_.ui.periodo(first_, last_);
    if (first_.empty() || last_.empty() || last_ < first_) return;

    ctx_.ui.dlgGet("Data de referência", "1=Data de emissão" + kCrLf + "2=Data de vencimento",
                   answer, "9");
    byEmission_ = answer == "1";

    while (ctx_.os.fileExists(workName_)) workName_ = drawWorkName();
    writePayables();
    writeReceivables();
    writeSuppliers();
    writeClients();
    writeCarriers();
    closeExportTables(ctx_);

    ctx_.ui.msgInfo(message_, kTitle);
}

}  // namespace

void GERATXTSOLMARINO(Context& ctx) {
    ClientTextExport job(ctx);
    try {
        job.run();
    } catch (const Abandon& stop) {
        closeExportTables(ctx);
        ctx.ui.msgStop(stop.message, kTitle);
    }
}

std::string NOMEEST(const std::string& code) {
    // The first entry that begins with the code and a blank; case counts.
    const std::string wanted = code + " ";
    for (std::string_view entry : client_text::kStates)
        if (entry.starts_with(wanted)) return std::string(entry.substr(3));
    return "";
}

}  // namespace exports

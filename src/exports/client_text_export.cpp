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

    const std::string dateField = byEmission_ ? "DATEMI" : "DATVEN";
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

void ClientTextExport::writePayables() {
    dbf::Table& work = createWorkTable(layout::kPayables);
    openSources();
    dbf::Table& titles = ctx_.db.area("CADTTP");
    dbf::Table& suppliers = ctx_.db.area("CADFOR");
    for (titles.goTop(); !titles.eof(); titles.skip()) {
        suppliers.seek(dbf::KeyValue(titles.str("CODFOR")));
        work.appendBlank();
        work.replace("E2_NUM", titles.str("NUMTIT"));
        work.replace("E2_FORNECE", "0" + titles.str("CODFOR"));
        work.replace("E2_NOMFOR", suppliers.str("NOME"));  // blanks when not found
        work.replace("E2_EMISSAO", titles.date("DATEMI"));
        work.replace("E2_VENCTO", titles.date("DATVEN"));
        work.replace("E2_VENCREA", titles.date("DATVEN"));
        work.replace("E2_VALOR", titles.num("VALOR"));
        work.replace("E2_VLCRUZ", titles.num("VALOR"));
        work.replace("E2_LFFORMA", "1");
    }
    copyOut("PAGAR_" + first_.dtos() + "_" + last_.dtos());
}

void ClientTextExport::writeReceivables() {
    // The name drawn before is the payables work table's, which exists now.
    while (ctx_.os.fileExists(workName_)) workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kReceivables);
    dbf::Table& titles = ctx_.db.area("CADTTR");
    dbf::Table& clients = ctx_.db.area("CADCLI");
    for (titles.goTop(); !titles.eof(); titles.skip()) {
        clients.seek(dbf::KeyValue(titles.str("CODCLI")));
        work.appendBlank();
        work.replace("E1_NUM", titles.str("NUMTIT"));
        work.replace("E1_CLIENTE", "0" + titles.str("CODCLI"));
        work.replace("E1_NOMCLI", clients.str("NOME"));
        work.replace("E1_EMISSAO", titles.date("DATEMI"));
        work.replace("E1_VENCTO", titles.date("DATVEN"));
        work.replace("E1_VENCREA", titles.date("DATVEN"));
        work.replace("E1_VALOR", titles.num("VALOR"));
        work.replace("E1_VLCRUZ", titles.num("VALOR"));
    }
    copyOut("RECEBER_" + first_.dtos() + "_" + last_.dtos());
}

void ClientTextExport::writeSuppliers() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kSuppliers);
    dbf::Table& suppliers = ctx_.db.area("CADFOR");
    for (suppliers.goTop(); !suppliers.eof(); suppliers.skip()) {
        const std::string name = suppliers.str("NOME");
        const std::string state = suppliers.str("ESTADO");
        work.appendBlank();
        work.replace("A2_COD", "0" + suppliers.str("CODIGO"));
        work.replace("A2_NOME", name);
        work.replace("A2_NREDUZ", name);
        work.replace("A2_END", suppliers.str("ENDERECO"));
        work.replace("A2_BAIRRO", suppliers.str("BAIRRO"));
        work.replace("A2_EST", state);
        work.replace("A2_MUN", suppliers.str("CIDADE"));
        work.replace("A2_ESTADO", NOMEEST(state));
        work.replace("A2_CEP", suppliers.str("CEP"));
        work.replace("A2_CGC", suppliers.str("CGC"));
        work.replace("A2_INSCR", suppliers.str("INSC"));
        work.replace("A2_CODPAIS", std::string(layout::kCountryBrazil));
    }
    copyOut("FORNECEDORES");
}

void ClientTextExport::writeClients() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kClients);
    dbf::Table& clients = ctx_.db.area("CADCLI");
    for (clients.goTop(); !clients.eof(); clients.skip()) {
        const std::string name = clients.str("NOME");
        const std::string state = clients.str("ESTADO");
        work.appendBlank();
        work.replace("A1_COD", "0" + clients.str("CODIGO"));
        work.replace("A1_NOME", name);
        work.replace("A1_PESSOA", clients.str("TIPOCLI"));
        work.replace("A1_NREDUZ", name);
        work.replace("A1_TIPO", " ");
        work.replace("A1_END", clients.str("ENDERECO"));
        work.replace("A1_EST", state);
        work.replace("A1_MUN", clients.str("CIDADE"));
        work.replace("A1_BAIRRO", clients.str("BAIRRO"));
        work.replace("A1_ESTADO", NOMEEST(state));
        work.replace("A1_CEP", clients.str("CEP"));
        work.replace("A1_CONTATO", clients.str("CONTATO"));
        work.replace("A1_INSCR", clients.str("INSC"));
        work.replace("A1_CODPAIS", std::string(layout::kCountryBrazil));
        work.replace("A1_EMAIL", clients.str("TELEX"));
    }
    copyOut("CLIENTES");
}

void ClientTextExport::writeCarriers() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kCarriers);
    dbf::Table& carriers = ctx_.db.area("CADTRA");
    for (carriers.goTop(); !carriers.eof(); carriers.skip()) {
        work.appendBlank();
        work.replace("A4_COD", "000" + carriers.str("CODIGO"));
        work.replace("A4_NOME", carriers.str("DESCRICAO"));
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

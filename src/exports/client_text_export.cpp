#include "client_text_export.h"

#include <stdexcept>

#include "client_text_layouts.h"
#include "platform/context/context.h"
#include "platform/dbf/column.h"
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
    // A directory without a free name goes to the error dialog with Retry.
    return shared::TEMPFILE(ctx_.os, ctx_.errors, "DBF");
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
    for (const char* alias : {"CADTTP", "CADTTR"}) {
        dbf::Table& titles = ctx_.db.area(alias);
        // The filter runs for every title: the field's position is looked up here, once.
        auto inPeriod = [date = dbf::Column(titles, dateField), first = first_,
                         last = last_](const dbf::Table& t) {
            const rt::Date d = date.date(t);
            return !d.empty() && first <= d && d <= last;
        };
        titles.setFilter(inPeriod);
    }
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

// Field names of the source and work tables.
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
    const dbf::Column codfor(titles, name::CODFOR), datven(titles, name::DATVEN),
        valor(titles, name::VALOR), numtit(titles, name::NUMTIT), datemi(titles, name::DATEMI);
    const dbf::Column nome(suppliers, name::NOME);
    const dbf::Column e2Num(work, name::E2_NUM), e2Fornece(work, name::E2_FORNECE),
        e2Nomfor(work, name::E2_NOMFOR), e2Emissao(work, name::E2_EMISSAO),
        e2Vencto(work, name::E2_VENCTO), e2Vencrea(work, name::E2_VENCREA),
        e2Valor(work, name::E2_VALOR), e2Vlcruz(work, name::E2_VLCRUZ),
        e2Lfforma(work, name::E2_LFFORMA);
    const std::string one = "1";
    std::string code, buffer;
    for (titles.goTop(); !titles.eof(); titles.skip()) {
        code.assign(codfor.view(titles));
        suppliers.seek(dbf::KeyValue(code));
        const rt::Date due = datven.date(titles);
        const double value = valor.num(titles);
        work.appendBlank();
        e2Num.replace(work, text(buffer, numtit.view(titles)));
        e2Fornece.replace(work, text(buffer, code, "0"));
        e2Nomfor.replace(work, text(buffer, nome.view(suppliers)));  // blank: none
        e2Emissao.replace(work, datemi.date(titles));
        e2Vencto.replace(work, due);
        e2Vencrea.replace(work, due);
        e2Valor.replace(work, value);
        e2Vlcruz.replace(work, value);
        e2Lfforma.replace(work, one);
    }
    copyOut("PAGAR_" + first_.dtos() + "_" + last_.dtos());
}

void ClientTextExport::writeReceivables() {
    // The name drawn before is the payables work table's, which exists now.
    while (ctx_.os.fileExists(workName_)) workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kReceivables);
    dbf::Table& titles = ctx_.db.area("CADTTR");
    dbf::Table& clients = ctx_.db.area("CADCLI");
    const dbf::Column codcli(titles, name::CODCLI), datven(titles, name::DATVEN),
        valor(titles, name::VALOR), numtit(titles, name::NUMTIT), datemi(titles, name::DATEMI);
    const dbf::Column nome(clients, name::NOME);
    const dbf::Column e1Num(work, name::E1_NUM), e1Cliente(work, name::E1_CLIENTE),
        e1Nomcli(work, name::E1_NOMCLI), e1Emissao(work, name::E1_EMISSAO),
        e1Vencto(work, name::E1_VENCTO), e1Vencrea(work, name::E1_VENCREA),
        e1Valor(work, name::E1_VALOR), e1Vlcruz(work, name::E1_VLCRUZ);
    std::string code, buffer;
    for (titles.goTop(); !titles.eof(); titles.skip()) {
        code.assign(codcli.view(titles));
        clients.seek(dbf::KeyValue(code));
        const rt::Date due = datven.date(titles);
        const double value = valor.num(titles);
        work.appendBlank();
        e1Num.replace(work, text(buffer, numtit.view(titles)));
        e1Cliente.replace(work, text(buffer, code, "0"));
        e1Nomcli.replace(work, text(buffer, nome.view(clients)));
        e1Emissao.replace(work, datemi.date(titles));
        e1Vencto.replace(work, due);
        e1Vencrea.replace(work, due);
        e1Valor.replace(work, value);
        e1Vlcruz.replace(work, value);
    }
    copyOut("RECEBER_" + first_.dtos() + "_" + last_.dtos());
}

void ClientTextExport::writeSuppliers() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kSuppliers);
    dbf::Table& suppliers = ctx_.db.area("CADFOR");
    const dbf::Column nomeIn(suppliers, name::NOME), estado(suppliers, name::ESTADO),
        codigo(suppliers, name::CODIGO), endereco(suppliers, name::ENDERECO),
        bairro(suppliers, name::BAIRRO), cidade(suppliers, name::CIDADE), cep(suppliers, name::CEP),
        cgc(suppliers, name::CGC), insc(suppliers, name::INSC);
    const dbf::Column a2Cod(work, name::A2_COD), a2Nome(work, name::A2_NOME),
        a2Nreduz(work, name::A2_NREDUZ), a2End(work, name::A2_END), a2Bairro(work, name::A2_BAIRRO),
        a2Est(work, name::A2_EST), a2Mun(work, name::A2_MUN), a2Estado(work, name::A2_ESTADO),
        a2Cep(work, name::A2_CEP), a2Cgc(work, name::A2_CGC), a2Inscr(work, name::A2_INSCR),
        a2Codpais(work, name::A2_CODPAIS);
    const std::string country(layout::kCountryBrazil);
    std::string nome, state, buffer;
    for (suppliers.goTop(); !suppliers.eof(); suppliers.skip()) {
        nome.assign(nomeIn.view(suppliers));
        state.assign(estado.view(suppliers));
        work.appendBlank();
        a2Cod.replace(work, text(buffer, codigo.view(suppliers), "0"));
        a2Nome.replace(work, nome);
        a2Nreduz.replace(work, nome);
        a2End.replace(work, text(buffer, endereco.view(suppliers)));
        a2Bairro.replace(work, text(buffer, bairro.view(suppliers)));
        a2Est.replace(work, state);
        a2Mun.replace(work, text(buffer, cidade.view(suppliers)));
        a2Estado.replace(work, NOMEEST(state));
        a2Cep.replace(work, text(buffer, cep.view(suppliers)));
        a2Cgc.replace(work, text(buffer, cgc.view(suppliers)));
        a2Inscr.replace(work, text(buffer, insc.view(suppliers)));
        a2Codpais.replace(work, country);
    }
    copyOut("FORNECEDORES");
}

void ClientTextExport::writeClients() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kClients);
    dbf::Table& clients = ctx_.db.area("CADCLI");
    const dbf::Column nomeIn(clients, name::NOME), estado(clients, name::ESTADO),
        codigo(clients, name::CODIGO), tipocli(clients, name::TIPOCLI),
        endereco(clients, name::ENDERECO), cidade(clients, name::CIDADE),
        bairro(clients, name::BAIRRO), cep(clients, name::CEP), contato(clients, name::CONTATO),
        insc(clients, name::INSC), telex(clients, name::TELEX);
    const dbf::Column a1Cod(work, name::A1_COD), a1Nome(work, name::A1_NOME),
        a1Pessoa(work, name::A1_PESSOA), a1Nreduz(work, name::A1_NREDUZ),
        a1Tipo(work, name::A1_TIPO), a1End(work, name::A1_END), a1Est(work, name::A1_EST),
        a1Mun(work, name::A1_MUN), a1Bairro(work, name::A1_BAIRRO), a1Estado(work, name::A1_ESTADO),
        a1Cep(work, name::A1_CEP), a1Contato(work, name::A1_CONTATO), a1Inscr(work, name::A1_INSCR),
        a1Codpais(work, name::A1_CODPAIS), a1Email(work, name::A1_EMAIL);
    const std::string country(layout::kCountryBrazil), blank = " ";
    std::string nome, state, buffer;
    for (clients.goTop(); !clients.eof(); clients.skip()) {
        nome.assign(nomeIn.view(clients));
        state.assign(estado.view(clients));
        work.appendBlank();
        a1Cod.replace(work, text(buffer, codigo.view(clients), "0"));
        a1Nome.replace(work, nome);
        a1Pessoa.replace(work, text(buffer, tipocli.view(clients)));
        a1Nreduz.replace(work, nome);
        a1Tipo.replace(work, blank);
        a1End.replace(work, text(buffer, endereco.view(clients)));
        a1Est.replace(work, state);
        a1Mun.replace(work, text(buffer, cidade.view(clients)));
        a1Bairro.replace(work, text(buffer, bairro.view(clients)));
        a1Estado.replace(work, NOMEEST(state));
        a1Cep.replace(work, text(buffer, cep.view(clients)));
        a1Contato.replace(work, text(buffer, contato.view(clients)));
        a1Inscr.replace(work, text(buffer, insc.view(clients)));
        a1Codpais.replace(work, country);
        a1Email.replace(work, text(buffer, telex.view(clients)));
    }
    copyOut("CLIENTES");
}

void ClientTextExport::writeCarriers() {
    workName_ = drawWorkName();
    dbf::Table& work = createWorkTable(layout::kCarriers);
    dbf::Table& carriers = ctx_.db.area("CADTRA");
    const dbf::Column codigo(carriers, name::CODIGO), descricao(carriers, name::DESCRICAO);
    const dbf::Column a4Cod(work, name::A4_COD), a4Nome(work, name::A4_NOME);
    std::string buffer;
    for (carriers.goTop(); !carriers.eof(); carriers.skip()) {
        work.appendBlank();
        a4Cod.replace(work, text(buffer, codigo.view(carriers), "000"));
        a4Nome.replace(work, text(buffer, descricao.view(carriers)));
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

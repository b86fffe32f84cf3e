#include "audit_installation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "exports/audit_export.h"
#include "support/audit_sources.h"
#include "support/cdx_composer.h"

namespace audit_test {

namespace src = testing_support::audit_sources;

const std::string kLongSupplier(fixture::kLongSupplier);
const std::string kLongGroup(fixture::kLongGroup);

AuditInstallation::AuditInstallation() {
    char tmpl[] = "/tmp/audit_export_XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    root_ = fs::canonical(tmpl);
    saved_ = fs::current_path();
    fs::create_directories(install());
    drives_.add(os::Drive{'C', (root_ / "c").string(), false});
    os_ = std::make_unique<os::System>(drives_, netErr);
    db_ = std::make_unique<dbf::WorkAreas>(*os_, errors, netErr);
    fs::current_path(install());
}

AuditInstallation::~AuditInstallation() {
    db_->closeAll();
    fs::current_path(saved_);
    fs::remove_all(root_);
}

void AuditInstallation::run(rt::Date first, rt::Date last) {
    ui.periodAnswers.push_back({first, last});
    Context c = ctx();
    exports::KORVALIS(c);
}

std::string AuditInstallation::bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> AuditInstallation::snapshot() const {
    std::map<std::string, std::string> files;
    for (const char* dir : {"APY", "ARC", "STK", "BIL"}) {
        if (!fs::exists(install() / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(install() / dir))
            if (e.is_regular_file()) files[e.path().string()] = bytes(e.path());
    }
    return files;
}

std::vector<std::string> AuditInstallation::changed(
    const std::map<std::string, std::string>& before,
    const std::map<std::string, std::string>& after) {
    std::vector<std::string> out;
    for (const auto& [file, content] : before) {
        auto it = after.find(file);
        if (it == after.end() || it->second != content) out.push_back(file);
    }
    for (const auto& [file, content] : after)
        if (!before.count(file)) out.push_back(file);
    return out;
}

std::vector<std::vector<std::string>> AuditInstallation::rows(const std::string& table) {
    std::vector<std::vector<std::string>> out;
    dbf::Table* t = db_->use("C:\\KORVALIS\\" + table + ".DBF", "CHECK", false);
    if (!t) {
        ADD_FAILURE() << "cannot open " << table;
        return out;
    }
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) {
        std::vector<std::string> row;
        for (const dbf::FieldDef& f : t->fields()) row.push_back(t->str(f.name));
        out.push_back(row);
    }
    db_->close("CHECK");
    return out;
}

const std::vector<Tag> kPayableTags = {{"NUMTIT", {"NUMTIT"}},  {"FORNEC", {"CODFOR"}},
                                       {"EMISSAO", {"DATEMI"}}, {"FATURA", {"NUMFAT"}},
                                       {"TIPO", {"TIPDOC"}},    {"AVALOR", {"VALOR"}, true},
                                       {"BVENCTO", {"DATVEN"}}};

namespace {

std::string padded(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

const dbf::FieldDef& fieldOf(const std::vector<dbf::FieldDef>& fields, const std::string& name) {
    for (const auto& f : fields)
        if (f.name == name) return f;
    throw std::logic_error("no field " + name);
}

// The value a record gives a field; fields it does not name are blank.
Value valueOf(const Rec& r, const dbf::FieldDef& f) {
    for (const auto& [name, value] : r.fields)
        if (name == f.name) return value;
    if (f.type == 'N') return 0.0;
    if (f.type == 'D') return rt::Date();
    if (f.type == 'L') return false;
    return std::string();
}

// The stored key of a record in a tag, as the module program's index holds it.
std::string keyOf(const Rec& r, const Tag& tag, const std::vector<dbf::FieldDef>& fields) {
    if (tag.fields.size() == 1) {
        const dbf::FieldDef& f = fieldOf(fields, tag.fields[0]);
        const Value v = valueOf(r, f);
        if (f.type == 'N') return testing_support::numericKey(std::get<double>(v));
        if (f.type == 'D') return testing_support::dateKey(std::get<rt::Date>(v));
    }
    std::string key;
    for (const std::string& name : tag.fields) {
        const dbf::FieldDef& f = fieldOf(fields, name);
        const Value v = valueOf(r, f);
        key += f.type == 'D' ? std::get<rt::Date>(v).dtos()
                             : padded(std::get<std::string>(v), size_t(f.length));
    }
    return key;
}

}  // namespace

void AuditInstallation::writeTable(const std::string& systemBase,
                                   const std::vector<dbf::FieldDef>& fields,
                                   const std::vector<Rec>& records, const std::vector<Tag>& tags) {
    const std::string path = systemBase + ".DBF";
    const fs::path dir = fs::path(os_->hostPath(systemBase)).parent_path();
    fs::create_directories(dir);
    testing_support::writeTable(*db_, path, fields, records);

    std::vector<testing_support::ComposedTag> composed;
    for (const Tag& tag : tags) {
        testing_support::ComposedTag c;
        c.name = tag.name;
        c.descending = tag.descending;
        const dbf::FieldDef& first = fieldOf(fields, tag.fields[0]);
        if (tag.fields.size() == 1 && (first.type == 'N' || first.type == 'D')) {
            c.keyType = first.type;
            c.keyLength = 8;
            c.expression = tag.fields[0];
        } else {
            for (const std::string& name : tag.fields) {
                const dbf::FieldDef& f = fieldOf(fields, name);
                c.keyLength += f.type == 'D' ? 8 : f.length;
                if (!c.expression.empty()) c.expression += "+";
                c.expression += f.type == 'D' ? "DTOS(" + name + ")" : name;
            }
        }
        uint32_t recno = 0;
        for (const Rec& r : records) c.entries.emplace_back(keyOf(r, tag, fields), ++recno);
        composed.push_back(std::move(c));
    }
    testing_support::writeCdx(os_->hostPath(systemBase + ".CDX"), composed);
}

void AuditInstallation::writeAll() {
    using S = std::string;
    // Suppliers: order 2 is the name; code order, record order and the second tag in
    // alphabetical order (CODIGO) all differ from it.
    writeTable(".\\APY\\CADFOR", src::kSuppliers,
               {{{{"CODIGO", S("00030")},
                  {"NOME", S("BETA INSUMOS LTDA")},
                  {"FANTASIA", S("BETA")},
                  {"CGC", S("11222333000144")},
                  {"BANCO", S("BANCO DO BRASIL")},
                  {"AGENCIA", S("1234-5")},
                  {"CONTA", S("98765-0")},
                  {"ENDERECO", S("RUA DAS FLORES, 100")},
                  {"BAIRRO", S("CENTRO")},
                  {"CIDADE", S("CAMPINAS")},
                  {"ESTADO", S("SP")},
                  {"CEP", S("13010000")},
                  {"FONE", S("(19) 3232-1000")},
                  {"FAX", S("(19) 3232-1001")},
                  {"INSC", S("244000000111")}}},
                {{{"CODIGO", S("00010")},
                  {"NOME", kLongSupplier},
                  {"FANTASIA", S("ALFA")},
                  {"ENDERECO", S("AV BRASIL, 2000")},
                  {"CIDADE", S("SAO PAULO")},
                  {"ESTADO", S("SP")}}},
                {{{"CODIGO", S("00020")}, {"NOME", S("GAMA APAGADO")}}, true},
                {{{"CODIGO", S("00005")}, {"NOME", S("DELTA SERVICOS")}, {"ESTADO", S("RJ")}}}},
               {{"CODIGO", {"CODIGO"}}, {"NOME", {"NOME"}}, {"CGC", {"CGC"}}});

    // Clients: order 2 is the registration date (a date key; the empty date first).
    writeTable(".\\ARC\\CADCLI", src::kClients,
               {{{{"CODIGO", S("00007")},
                  {"NOME", S("CLIENTE SETE LTDA")},
                  {"FANTASIA", S("SETE")},
                  {"CGC", S("07000000000107")},
                  {"DATACAD", day(15, 5, 2005)},
                  {"ENDERECO", S("RUA SETE, 7")},
                  {"BAIRRO", S("VILA SETE")},
                  {"CIDADE", S("SANTOS")},
                  {"ESTADO", S("SP")},
                  {"CEP", S("11000000")},
                  {"DDDFONE", S("011")},
                  {"FONE", S("5555-1234")},
                  {"FAX", S("5555-9999")},
                  {"BLOQUEIO", S("S")}}},
                {{{"CODIGO", S("00003")},
                  {"NOME", S("CLIENTE TRES")},
                  {"DATACAD", day(2, 1, 2001)},
                  {"DDDFONE", S("  21")},
                  {"FONE", S(" 2222-3333")},
                  {"DDDFAX", S("021")},
                  {"BLOQUEIO", S("s")}}},
                {{{"CODIGO", S("00009")}, {"NOME", S("CLIENTE NOVE")}, {"BLOQUEIO", S("N")}}},
                {{{"CODIGO", S("00001")},
                  {"NOME", S("CLIENTE APAGADO")},
                  {"DATACAD", day(1, 1, 1999)},
                  {"BLOQUEIO", S("S")}},
                 true},
                {{{"CODIGO", S("00005")},
                  {"NOME", S("CLIENTE CINCO")},
                  {"DATACAD", day(20, 12, 2003)},
                  {"DDDFONE", S("0119")},
                  {"FONE", S("98765-43210")},
                  {"DDDFAX", S("0119")},
                  {"FAX", S("3333-4444")}}}},
               {{"CODIGO", {"CODIGO"}}, {"DATACAD", {"DATACAD"}}, {"ANOME", {"NOME"}}});

    // Stock items: order 2 is the description.
    writeTable(".\\STK\\CADPRO", src::kItems,
               {{{{"CODIGO", S("P0003")},
                  {"DESCRICAO", S("CABO FLEXIVEL 2,5MM")},
                  {"CODFOR", S("00010")},
                  {"CODGRU", S("09")},
                  {"UNIDADE", S("M")}}},
                {{{"CODIGO", S("P0001")},
                  {"DESCRICAO", S("PORCA M8")},
                  {"CODFOR", S("00030")},
                  {"CODGRU", S("01")},
                  {"UNIDADE", S("UN")}}},
                {{{"CODIGO", S("P0002")},
                  {"DESCRICAO", S("ARRUELA LISA")},
                  {"CODFOR", S("00099")},
                  {"CODGRU", S("02")},
                  {"UNIDADE", S("KG")}}},
                {{{"CODIGO", S("P0004")}, {"DESCRICAO", S("APAGADO")}, {"CODGRU", S("01")}}, true}},
               {{"CODIGO", {"CODIGO"}}, {"DESCRICAO", {"DESCRICAO"}}, {"CODFOR", {"CODFOR"}}});

    writeTable(".\\STK\\CADGRU", src::kGroups,
               {{{{"CODIGO", S("02")}, {"DESCRICAO", kLongGroup}}},
                {{{"CODIGO", S("01")}, {"DESCRICAO", S("FERRAGENS")}}}},
               {{"CODIGO", {"CODIGO"}}});

    // Quotations: a number key; slots 1, 3 and 10 filled in number 120, a blank code with
    // other data in slot 5.
    writeTable(
        ".\\STK\\CADCOT", src::quotationFields(),
        {{{{"NUMERO", 120.0},
           {"DATA", day(1, 3, 2008)},
           {"CONDPAG", S("30/60 DIAS")},
           {"TRANSPOR", S("CIF")},
           {"CODPRO1", S("P0001")},
           {"NOMEPRO1", S("PORCA M8")},
           {"QUANT1", 3.0},
           {"UNIDADE1", S("UN")},
           {"CODFOR1", S("00030")},
           {"PERCIPI1", 10.0},
           {"PERCICMS1", 18.0},
           {"PEDIDOOK1", true},
           {"PRECO11", 10.004},
           {"PRECO12", 12.5},
           {"PRECO13", 11.0},
           {"PRECO14", 10.01},
           {"CODPRO3", S("P0002")},
           {"NOMEPRO3", S("ARRUELA LISA")},
           {"QUANT3", 2.5},
           {"UNIDADE3", S("KG")},
           {"CODFOR3", S("00099")},
           {"PERCIPI3", 10.0},
           {"PERCICMS3", 18.0},
           {"PRECO31", 12.5},
           {"PRECO32", 0.0},
           {"PRECO33", 11.0},
           {"PRECO34", 11.0},
           {"NOMEPRO5", S("SEM CODIGO")},
           {"QUANT5", 9.0},
           {"PRECO51", 1.0},
           {"CODPRO0", S("P0003")},
           {"NOMEPRO0", S("CABO FLEXIVEL 2,5MM")},
           {"QUANT0", 1.25},
           {"UNIDADE0", S("M")},
           {"CODFOR0", S("00010")},
           {"PERCIPI0", 5.0},
           {"PERCICMS0", 12.0},
           {"PEDIDOOK0", true},
           {"PRECO01", 7.125},
           {"PRECO02", 8.0},
           {"PRECO03", 9.0},
           {"PRECO04", 10.0}}},
         {{{"NUMERO", 95.0},
           {"DATA", day(29, 2, 2008)},
           {"CONDPAG", S("A VISTA")},
           {"TRANSPOR", S("FOB")},
           {"CODPRO1", S("P0002")},
           {"QUANT1", 4.0},
           {"CODFOR1", S("00005")},
           {"PEDIDOOK1", true},
           {"PRECO11", 5.0},
           {"PRECO12", 5.0},
           {"PRECO13", 5.0},
           {"PRECO14", 5.0}}},
         {{{"NUMERO", 130.0},
           {"DATA", day(1, 4, 2008)},
           {"CODPRO2", S("P0001")},
           {"QUANT2", 1.0},
           {"PRECO21", 1.005},
           {"PRECO22", 1.005},
           {"PRECO23", 2.0},
           {"PRECO24", 3.0}}},
         {{{"NUMERO", 110.0},
           {"DATA", day(31, 3, 2008)},
           {"CODPRO1", S("P0003")},
           {"QUANT1", 2.0},
           {"CODFOR1", S("00030")},
           {"PERCIPI1", 7.5},
           {"PRECO11", 3.0},
           {"PRECO12", 2.0},
           {"PRECO13", 2.0},
           {"PRECO14", 4.0}}},
         {{{"NUMERO", 100.0},
           {"CODPRO1", S("P0001")},
           {"QUANT1", 1.0},
           {"PRECO11", 1.0},
           {"PRECO12", 1.0},
           {"PRECO13", 1.0},
           {"PRECO14", 1.0}}},
         {{{"NUMERO", 90.0},
           {"DATA", day(31, 12, 2007)},
           {"CODPRO1", S("P0001")},
           {"QUANT1", 1.0}}},
         {{{"NUMERO", 105.0}, {"DATA", day(15, 6, 2008)}, {"CODPRO1", S("P0001")}, {"QUANT1", 1.0}},
          true}},
        {{"NUMERO", {"NUMERO"}}, {"DATA", {"DATA"}}});

    // Purchase orders and their items (items keyed by order number and item code).
    writeTable(
        ".\\STK\\CADPF1", src::kOrders,
        {{{{"NUMERO", S("000050")},
           {"DATEMI", day(10, 3, 2008)},
           {"CODFOR", S("00030")},
           {"CONDPAG", S("28 DDL")},
           {"DATENT", day(20, 3, 2008)},
           {"BAIXADO", true},
           {"CIF_FOB", S("CIF")},
           {"VALFRE", 150.5},
           {"NUM_NF", S("123456")},
           {"SER_NF", S("1")},
           {"CODCFO", S("1102")}}},
         {{{"NUMERO", S("000040")},
           {"DATEMI", day(29, 2, 2008)},
           {"CODFOR", S("00010")},
           {"CONDPAG", S("A VISTA")},
           {"CIF_FOB", S("FOB")}}},
         {{{"NUMERO", S("000060")},
           {"DATEMI", day(1, 4, 2008)},
           {"CODFOR", S("00005")},
           {"DATENT", day(2, 4, 2008)},
           {"BAIXADO", true},
           {"NUM_NF", S("654321")},
           {"SER_NF", S("2")},
           {"CODCFO", S("1101")}}},
         {{{"NUMERO", S("000055")}, {"DATEMI", day(15, 3, 2008)}, {"NUM_NF", S("777777")}}},
         {{{"NUMERO", S("000045")}, {"CODFOR", S("00030")}, {"NUM_NF", S("888888")}}},
         {{{"NUMERO", S("000035")},
           {"DATEMI", day(31, 12, 2008)},
           {"CODFOR", S("00010")},
           {"CONDPAG", S("30 DIAS")},
           {"DATENT", day(5, 1, 2009)},
           {"CIF_FOB", S("FOB")},
           {"VALFRE", 12.0},
           {"NUM_NF", S("999999")},
           {"SER_NF", S("3")},
           {"CODCFO", S("2102")}}},
         {{{"NUMERO", S("000070")}, {"DATEMI", day(10, 3, 2008)}, {"NUM_NF", S("1")}}, true}},
        {{"NUMERO", {"NUMERO"}}, {"DATEMI", {"DATEMI"}}});
    writeTable(".\\STK\\CADPF2", src::kOrderItems,
               {{{{"NUMERO", S("000060")},
                  {"CODPRO", S("P0009")},
                  {"QUANT", 1.5},
                  {"PRECO", 2.5},
                  {"QTDBAI", 0.5}}},
                {{{"NUMERO", S("000050")}, {"CODPRO", S("P0002")}, {"QUANT", 4.0}, {"PRECO", 7.0}}},
                {{{"NUMERO", S("000070")},
                  {"CODPRO", S("P0001")},
                  {"QUANT", 1.0},
                  {"PRECO", 1.0},
                  {"QTDBAI", 1.0}}},
                {{{"NUMERO", S("000050")},
                  {"CODPRO", S("P0001")},
                  {"QUANT", 5.0},
                  {"PRECO", 10.0},
                  {"QTDBAI", 2.0}}},
                {{{"NUMERO", S("000040")}, {"CODPRO", S("P0003")}, {"QUANT", 2.0}, {"PRECO", 1.5}}},
                {{{"NUMERO", S("000050")},
                  {"CODPRO", S("P0003")},
                  {"QUANT", 9.0},
                  {"PRECO", 9.0},
                  {"QTDBAI", 9.0}},
                 true},
                {{{"NUMERO", S("000060")},
                  {"CODPRO", S("P0003")},
                  {"QUANT", 3.0},
                  {"PRECO", 1.125},
                  {"QTDBAI", 3.0}}},
                {{{"NUMERO", S("000045")},
                  {"CODPRO", S("P0001")},
                  {"QUANT", 1.0},
                  {"PRECO", 1.0},
                  {"QTDBAI", 1.0}}},
                {{{"NUMERO", S("000035")},
                  {"CODPRO", S("P0002")},
                  {"QUANT", 6.0},
                  {"PRECO", 0.5},
                  {"QTDBAI", 6.0}}}},
               {{"NUMERO", {"NUMERO", "CODPRO"}}});

    // Payment terms: the examples of the terms text, and twelve terms of three digits.
    std::vector<std::pair<std::string, Value>> twelve = {{"CODIGO", S("004")}};
    for (int i = 1; i <= 12; ++i) twelve.push_back({"PRAZO" + std::to_string(i), 99.0 + i});
    writeTable(".\\BIL\\CADPRA", src::kTerms,
               {{{{"CODIGO", S("003")}, {"PRAZO1", 30.0}, {"PRAZO2", -5.0}, {"PRAZO3", 60.0}}},
                {{{"CODIGO", S("001")}, {"PRAZO1", 30.0}, {"PRAZO2", 60.0}, {"PRAZO3", 90.0}}},
                {{{"CODIGO", S("002")}, {"PRAZO2", 30.0}, {"PRAZO3", 60.0}}},
                {twelve},
                {{{"CODIGO", S("005")}}},
                {{{"CODIGO", S("999")}, {"PRAZO1", 1.0}}, true}},
               {{"CODIGO", {"CODIGO"}}});
    writeTable(".\\BIL\\CADSER", src::kSeries, {{{{"CODIGO", S("1")}}}}, {{"CODIGO", {"CODIGO"}}});

    // Outgoing invoices (number and series) and their items.
    writeTable(".\\BIL\\CADNF1", src::kInvoices,
               {{{{"NUMERO", S("001000")},
                  {"SERIE", S("1")},
                  {"CODCLI", S("00007")},
                  {"DATEMI", day(1, 3, 2008)},
                  {"DATVEN", day(31, 3, 2008)},
                  {"CODPRA", S("001")}}},
                {{{"NUMERO", S("001000")},
                  {"SERIE", S("2")},
                  {"CODCLI", S("00003")},
                  {"DATEMI", day(29, 2, 2008)},
                  {"DATVEN", day(29, 3, 2008)},
                  {"CODPRA", S("999")}}},
                {{{"NUMERO", S("000900")},
                  {"SERIE", S("1")},
                  {"CODCLI", S("00005")},
                  {"DATEMI", day(1, 4, 2008)},
                  {"CODPRA", S("004")}}},
                {{{"NUMERO", S("001100")},
                  {"SERIE", S("1")},
                  {"DATEMI", day(31, 3, 2008)},
                  {"CODPRA", S("003")}}},
                {{{"NUMERO", S("000950")},
                  {"SERIE", S("1")},
                  {"CODCLI", S("00009")},
                  {"CODPRA", S("002")}}},
                {{{"NUMERO", S("001200")}, {"SERIE", S("1")}, {"DATEMI", day(2, 3, 2008)}}, true},
                {{{"NUMERO", S("000800")},
                  {"SERIE", S("1")},
                  {"DATEMI", day(1, 1, 2009)},
                  {"DATVEN", day(2, 3, 2008)},
                  {"CODPRA", S("001")}}}},
               {{"NUMERO", {"NUMERO", "SERIE"}}, {"CLIENTE", {"CODCLI"}}});
    writeTable(".\\BIL\\CADNF2", src::kInvoiceItems,
               {{{{"NUMERO", S("001000")},
                  {"SERIE", S("2")},
                  {"CODPRO", S("P0003")},
                  {"QUANT", 1.0},
                  {"PRECO", 5.0}}},
                {{{"NUMERO", S("001000")},
                  {"SERIE", S("1")},
                  {"CODPRO", S("P0002")},
                  {"QUANT", 3.0},
                  {"PRECO", 0.335}}},
                {{{"NUMERO", S("000900")},
                  {"SERIE", S("1")},
                  {"CODPRO", S("P0001")},
                  {"QUANT", 1.0},
                  {"PRECO", 1.0}}},
                {{{"NUMERO", S("001000")},
                  {"SERIE", S("1")},
                  {"CODPRO", S("P0001")},
                  {"QUANT", 2.0},
                  {"PRECO", 10.555}}},
                {{{"NUMERO", S("001200")},
                  {"SERIE", S("1")},
                  {"CODPRO", S("P0001")},
                  {"QUANT", 1.0},
                  {"PRECO", 1.0}}},
                {{{"NUMERO", S("000950")},
                  {"SERIE", S("1")},
                  {"CODPRO", S("P0002")},
                  {"QUANT", 1.0},
                  {"PRECO", 2.0}}},
                {{{"NUMERO", S("000800")},
                  {"SERIE", S("1")},
                  {"CODPRO", S("P0001")},
                  {"QUANT", 1.0},
                  {"PRECO", 1.0}}},
                {{{"NUMERO", S("001000")},
                  {"SERIE", S("1")},
                  {"CODPRO", S("P0004")},
                  {"QUANT", 7.0},
                  {"PRECO", 7.0}},
                 true}},
               {{"NUMERO", {"NUMERO", "SERIE", "CODPRO"}}});

    // Document types of each side.
    writeTable(".\\ARC\\CADDOC", src::kDocumentTypes,
               {{{{"TIPDOC", S("DP")}, {"DESCRICAO", S("DUPLICATA MERCANTIL A RECEBER")}}},
                {{{"TIPDOC", S("BL")}, {"DESCRICAO", S("BOLETO")}}}},
               {{"TIPDOC", {"TIPDOC"}}});
    writeTable(".\\APY\\CADDOC", src::kDocumentTypes,
               {{{{"TIPDOC", S("NF")}, {"DESCRICAO", S("NOTA FISCAL")}}},
                {{{"TIPDOC", S("DP")}, {"DESCRICAO", S("DUPLICATA A PAGAR")}}}},
               {{"TIPDOC", {"TIPDOC"}}});

    // Receivable titles: order 7 is due date and number (the empty due date first).
    writeTable(".\\ARC\\CADTTR", src::kReceivables,
               {{{{"CODCLI", S("00007")},
                  {"TIPDOC", S("DP")},
                  {"NUMTIT", S("R-0005")},
                  {"DATEMI", day(1, 2, 2008)},
                  {"DATVEN", day(10, 3, 2008)},
                  {"DATBAI", day(5, 3, 2008)},
                  {"VALOR", 100.0},
                  {"VALPAGO", 40.0},
                  {"SALDO", 60.0},
                  {"VALJURO", 1.5},
                  {"VALDESC", 0.25}}},
                {{{"CODCLI", S("00003")},
                  {"TIPDOC", S("BL")},
                  {"NUMTIT", S("R-0002")},
                  {"DATVEN", day(29, 2, 2008)},
                  {"VALOR", 50.0},
                  {"SALDO", 50.0}}},
                {{{"CODCLI", S("00005")},
                  {"TIPDOC", S("DP")},
                  {"NUMTIT", S("R-0009")},
                  {"DATVEN", day(1, 3, 2008)},
                  {"DATBAI", day(1, 3, 2008)},
                  {"VALOR", 200.0},
                  {"VALPAGO", 200.0}}},
                {{{"CODCLI", S("00009")},
                  {"TIPDOC", S("XX")},
                  {"NUMTIT", S("R-0001")},
                  {"DATVEN", day(31, 3, 2008)},
                  {"VALOR", 10.0},
                  {"SALDO", 10.0}}},
                {{{"CODCLI", S("00007")},
                  {"TIPDOC", S("DP")},
                  {"NUMTIT", S("R-0003")},
                  {"DATVEN", day(15, 1, 2009)},
                  {"DATBAI", day(20, 3, 2008)},
                  {"VALOR", 30.0},
                  {"VALPAGO", 30.0},
                  {"VALJURO", 0.6}}},
                {{{"CODCLI", S("00003")},
                  {"TIPDOC", S("DP")},
                  {"NUMTIT", S("R-0004")},
                  {"VALOR", 5.0},
                  {"SALDO", 5.0}}},
                {{{"CODCLI", S("00001")},
                  {"TIPDOC", S("DP")},
                  {"NUMTIT", S("R-0008")},
                  {"DATVEN", day(10, 3, 2008)},
                  {"DATBAI", day(10, 3, 2008)},
                  {"VALOR", 70.0},
                  {"VALPAGO", 1.0},
                  {"SALDO", 69.0}},
                 true},
                {{{"CODCLI", S("00005")},
                  {"TIPDOC", S("BL")},
                  {"NUMTIT", S("R-0006")},
                  {"DATVEN", day(1, 4, 2008)},
                  {"DATBAI", day(1, 4, 2008)},
                  {"VALOR", 25.0},
                  {"VALPAGO", 5.0},
                  {"SALDO", 20.0},
                  {"VALDESC", 0.5}}},
                {{{"CODCLI", S("00009")},
                  {"TIPDOC", S("DP")},
                  {"NUMTIT", S("R-0007")},
                  {"VALOR", 3.0},
                  {"VALPAGO", 3.0}}}},
               {{"NUMTIT", {"NUMTIT"}},
                {"CLIENTE", {"CODCLI", "NUMTIT"}},
                {"EMISSAO", {"DATEMI"}},
                {"TIPO", {"TIPDOC"}},
                {"BAIXA", {"DATBAI"}},
                {"VALOR", {"VALOR"}},
                {"AVENCE", {"DATVEN", "NUMTIT"}}});

    // Payable titles: order 6 is the value, descending; order 7 the due date (a date key).
    writeTable(".\\APY\\CADTTP", src::kPayables,
               {{{{"TIPDOC", S("DP")},
                  {"NUMTIT", S("P-0001")},
                  {"CODFOR", S("00030")},
                  {"NUMFAT", S("111111")},
                  {"DATEMI", day(1, 2, 2008)},
                  {"DATVEN", day(10, 3, 2008)},
                  {"VALOR", 500.0},
                  {"SALDO", 500.0}}},
                {{{"TIPDOC", S("NF")},
                  {"NUMTIT", S("P-0002")},
                  {"CODFOR", S("00010")},
                  {"NUMFAT", S("222222")},
                  {"DATEMI", day(5, 2, 2008)},
                  {"DATVEN", day(29, 2, 2008)},
                  {"VALOR", 75.5},
                  {"SALDO", 75.5}}},
                {{{"TIPDOC", S("DP")},
                  {"NUMTIT", S("P-0003")},
                  {"CODFOR", S("00005")},
                  {"NUMFAT", S("333333")},
                  {"DATEMI", day(1, 3, 2008)},
                  {"DATVEN", day(31, 3, 2008)},
                  {"DATBAI", day(31, 3, 2008)},
                  {"VALOR", 1200.0},
                  {"VALPAGO", 1200.0},
                  {"VALJURO", 12.34}}},
                {{{"TIPDOC", S("XX")},
                  {"NUMTIT", S("P-0004")},
                  {"CODFOR", S("00030")},
                  {"NUMFAT", S("444444")},
                  {"DATEMI", day(1, 3, 2008)},
                  {"DATVEN", day(1, 4, 2008)},
                  {"DATBAI", day(1, 3, 2008)},
                  {"VALOR", 300.0},
                  {"VALPAGO", 200.0},
                  {"SALDO", 100.0},
                  {"VALDESC", 2.5}}},
                {{{"TIPDOC", S("DP")},
                  {"NUMTIT", S("P-0005")},
                  {"CODFOR", S("00010")},
                  {"DATVEN", day(20, 1, 2009)},
                  {"DATBAI", day(29, 2, 2008)},
                  {"VALOR", 80.0},
                  {"VALPAGO", 50.0},
                  {"SALDO", 30.0}}},
                {{{"TIPDOC", S("DP")},
                  {"NUMTIT", S("P-0006")},
                  {"DATVEN", day(10, 3, 2008)},
                  {"DATBAI", day(10, 3, 2008)},
                  {"VALOR", 600.0},
                  {"VALPAGO", 6.0},
                  {"SALDO", 6.0}},
                 true},
                {{{"TIPDOC", S("NF")},
                  {"NUMTIT", S("P-0007")},
                  {"CODFOR", S("00005")},
                  {"VALOR", 9.0},
                  {"SALDO", 9.0}}},
                {{{"TIPDOC", S("DP")},
                  {"NUMTIT", S("P-0008")},
                  {"CODFOR", S("00030")},
                  {"NUMFAT", S("888888")},
                  {"DATEMI", day(1, 3, 2008)},
                  {"DATVEN", day(15, 3, 2008)},
                  {"DATBAI", day(15, 3, 2008)},
                  {"VALOR", 450.0},
                  {"VALPAGO", 250.0},
                  {"SALDO", 250.0}}}},
               kPayableTags);
}

}  // namespace audit_test

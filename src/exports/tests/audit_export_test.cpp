// The audit export end to end on the fixture installation: the eleven tables field by field,
// LEIAME.TXT byte for byte, the periods that matter, the folder's failures, re-runs, and the
// module tables left untouched.
#include "exports/audit_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "audit_installation.h"
#include "support/dbfread.h"

namespace audit_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The layouts as the audit firm expects them: name, type, width, decimals; record length.
struct Layout {
    const char* table;
    const char* fields;
    int recordLength;
};
const Layout kLayouts[] = {
    {"CADFOR",
     "CODIGO C5.0 RAZAO C40.0 FANTASIA C30.0 CNPJ C14.0 BANCO C15.0 AGENCIA C15.0 CONTA C15.0 "
     "ENDERECO C40.0 BAIRRO C20.0 CIDADE C20.0 ESTADO C2.0 CEP C8.0 FONE C15.0 FAX C15.0 "
     "STATUS C7.0",
     262},
    {"CADCLI",
     "CODIGO C5.0 RAZAO C40.0 FANTASIA C30.0 CNPJ C14.0 DATACAD D8.0 ENDERECO C40.0 BAIRRO C20.0 "
     "CIDADE C20.0 ESTADO C2.0 CEP C8.0 FONE C15.0 FAX C15.0 STATUS C7.0",
     225},
    {"CADITE",
     "CODIGO C10.0 DESCRICAO C40.0 ESPECIF C40.0 FORNEC C50.0 GRUPO C40.0 UNIDADE C10.0 "
     "STATUS C7.0",
     198},
    {"CADCOT",
     "NUMCOTA N9.0 DATACOTA D8.0 CODMAT C10.0 DESCMAT C40.0 QUANT N10.0 UNIDADE C10.0 "
     "CODFOR C5.0 DESCFOR C40.0 PREUNIT N12.2 CONDPAG C30.0 TIPOFRETE C3.0 VALIPI N12.2 "
     "VALICMS N12.2 VALTOTAL N12.2 STATUS C8.0 ITEMCOTA C10.0 NUMPED C10.0 ITEMPED C10.0",
     252},
    {"CADPED",
     "NUMPED C6.0 DATAPED D8.0 CODFOR C5.0 CONDPAG C30.0 DATAPAG D8.0 CODITEM C10.0 QUANT N10.0 "
     "UNIDADE C10.0 DATAENT D8.0 PREUNIT N12.2 STATUS C8.0 IDUSUARIO C10.0 IDAPROVAD C10.0 "
     "TIPOFRETE C3.0 VALFRETE N12.2",
     151},
    {"CADNFE",
     "NUMNOTA C6.0 FILIAL C10.0 CODFOR C5.0 SERNOTA C3.0 DATAEMI D8.0 DATAREG D8.0 CFOP C4.0 "
     "NUMPED C6.0 CODITEM C10.0 QUANT N10.0 UNIDADE C10.0 PREUNIT N12.2 CANCELADA C3.0 "
     "TOTALNOTA N12.2",
     108},
    {"CADNFS",
     "NUMNOTA C6.0 SERNOTA C3.0 CFOP C4.0 CODCLI C5.0 DATAEMI D8.0 DATAVEN D8.0 DATACAN D8.0 "
     "NUMPED C6.0 PRAZOPAG C30.0 CODITEM C10.0 UNIDADE C10.0 QUANT N10.0 PREUNIT N12.2 "
     "TOTALITEM N12.2",
     133},
    {"CADTR1",
     "CODCLI C5.0 TIPODOC C20.0 NUMDOC C10.0 PARCELA N2.0 DATAVEN1 D8.0 DATAVEN2 D8.0 "
     "VALORI N12.2 VALPAG N12.2 VALSAL N12.2",
     90},
    {"CADTR2",
     "CODCLI C5.0 NUMDOC C10.0 PARCELA N2.0 DATAVEN D8.0 DATAPAG D8.0 VALORI N12.2 VALJUR N12.2 "
     "VALDES N12.2 VALREC N12.2",
     82},
    {"CADTP1",
     "TIPODOC C20.0 APROVADOR C20.0 NUMDUP C10.0 CODFOR C5.0 NUMNOTA C6.0 SERNOTA C3.0 "
     "DATALAN D8.0 DATAVEN D8.0 VALOR N12.2",
     93},
    {"CADTP2",
     "TIPODOC C20.0 APROVADOR C20.0 NUMDOC C10.0 CODFOR C5.0 NUMNOTA C6.0 SERNOTA C3.0 "
     "DATAVEN D8.0 DATAPAG D8.0 VALORI N12.2 VALJUR N12.2 VALDES N12.2 VALPAG N12.2",
     129},
};

const char* const kTables[] = {"CADFOR", "CADCLI", "CADITE", "CADCOT", "CADPED", "CADNFE",
                               "CADNFS", "CADTR1", "CADTR2", "CADTP1", "CADTP2"};

const std::string kLeiame =
    "DESCRICAO DOS ARQUIVOS GERADOS\r\n"
    "------------------------------\r\n"
    "\r\n"
    "CADFOR.DBF = FORNECEDORES\r\n"
    "CADCLI.DBF = CLIENTES\r\n"
    "CADITE.DBF = ITENS DE ESTOQUE\r\n"
    "CADCOT.DBF = COTACOES\r\n"
    "CADPED.DBF = PEDIDOS DE COMPRAS\r\n"
    "CADNFE.DBF = NOTAS DE ENTRADA\r\n"
    "CADNFS.DBF = NOTAS DE SAIDA\r\n"
    "CADTR1.DBF = TITULOS A RECEBER VENCIDOS E A VENCER\r\n"
    "CADTR2.DBF = TITULOS RECEBIDOS\r\n"
    "CADTP1.DBF = TITULOS A PAGAR VENCIDOS E A VENCER\r\n"
    "CADTP2.DBF = TITULOS PAGOS\r\n";

const char* const kNotices[] = {
    "wait|Aguarde...|Gerando arquivo de fornecedores...",
    "wait|Aguarde...|Gerando arquivo de clientes...",
    "wait|Aguarde...|Gerando arquivo de itens...",
    "wait|Aguarde...|Gerando arquivo de cotações...",
    "wait|Aguarde...|Gerando arquivo de pedidos...",
    "wait|Aguarde...|Gerando arquivo de notas de entrada...",
    "wait|Aguarde...|Gerando arquivo de notas de saida...",
    "wait|Aguarde...|Gerando arquivo de títulos a receber vencidos e a vencer...",
    "wait|Aguarde...|Gerando arquivo de títulos recebidos...",
    "wait|Aguarde...|Gerando arquivo de títulos a pagar vencidos e a vencer...",
    "wait|Aguarde...|Gerando arquivo de títulos pagos...",
};

struct FieldWidth {
    char type;
    size_t width;
};
std::vector<FieldWidth> widthsOf(const Layout& layout) {
    std::vector<FieldWidth> out;
    std::istringstream in(layout.fields);
    std::string name, def;
    while (in >> name >> def) out.push_back({def[0], size_t(std::stoi(def.substr(1)))});
    return out;
}
const Layout& layoutOf(const std::string& table) {
    for (const Layout& l : kLayouts)
        if (table == l.table) return l;
    throw std::logic_error(table);
}

// An expected value as stored: character text left-aligned, numbers right-aligned, dates as
// YYYYMMDD; "" is a blank field.
std::string stored(const std::string& value, FieldWidth field) {
    if (value.size() > field.width) return value;  // shows as a mismatch
    if (field.type == 'N') return std::string(field.width - value.size(), ' ') + value;
    return value + std::string(field.width - value.size(), ' ');
}

void expectTable(AuditInstallation& in, const std::string& table, const Rows& expected) {
    SCOPED_TRACE(table);
    const std::vector<FieldWidth> widths = widthsOf(layoutOf(table));
    const Rows actual = in.rows(table);
    ASSERT_EQ(actual.size(), expected.size());
    std::istringstream names(layoutOf(table).fields);
    std::vector<std::string> fieldNames;
    for (std::string n, d; names >> n >> d;) fieldNames.push_back(n);
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(expected[r].size(), widths.size()) << "row " << r;
        for (size_t f = 0; f < widths.size(); ++f)
            EXPECT_EQ(actual[r][f], stored(expected[r][f], widths[f]))
                << "row " << r << " field " << fieldNames[f];
    }
}

// Some fields of each record, trimmed and joined by '/': which records, in which order.
std::vector<std::string> identities(AuditInstallation& in, const std::string& table,
                                    std::vector<size_t> fields) {
    std::vector<std::string> out;
    for (const auto& row : in.rows(table)) {
        std::string id;
        for (size_t f : fields) {
            std::string v = row[f];
            v.erase(0, v.find_first_not_of(' '));
            v.erase(v.find_last_not_of(' ') + 1);
            id += (id.empty() ? "" : "/") + v;
        }
        out.push_back(id);
    }
    return out;
}

// The table's header as another reader sees it: "NAME Tw.d ..." and the record length.
std::pair<std::string, int> headerOf(const fs::path& dbf) {
    const std::string b = AuditInstallation::bytes(dbf);
    if (b.size() < 32) return {"", 0};
    const int headerLength = uint8_t(b[8]) | uint8_t(b[9]) << 8;
    const int recordLength = uint8_t(b[10]) | uint8_t(b[11]) << 8;
    std::string fields;
    for (size_t at = 32; at + 32 <= size_t(headerLength) && b[at] != '\x0D'; at += 32) {
        std::string name = b.substr(at, 11);
        name.resize(name.find('\0'));
        fields += (fields.empty() ? "" : " ") + name + " " + b[at + 11] +
                  std::to_string(uint8_t(b[at + 16])) + "." + std::to_string(uint8_t(b[at + 17]));
    }
    return {fields, recordLength};
}

const std::string kRazaoAlfa = std::string(fixture::kLongSupplier).substr(0, 40);
const std::string kActive = "ATIVO";

class AuditExportTest : public ::testing::Test {
  protected:
    AuditInstallation in;
};

TEST_F(AuditExportTest, TheProposedYearGivesElevenTablesAsTheAuditFirmReadsThem) {
    in.writeAll();
    const auto before = in.snapshot();
    in.run(day(1, 1, 2008), day(31, 12, 2008));

    // The proposal is the year 2008; nothing else is asked and no closing box is shown.
    ASSERT_EQ(in.ui.callsOf("periodo").size(), 1u);
    std::vector<std::string> expectedCalls = {"periodo||01/01/2008-31/12/2008"};
    for (const char* notice : kNotices) expectedCalls.push_back(notice);
    EXPECT_EQ(in.ui.transcript(), expectedCalls);
    EXPECT_EQ(in.sleeper.slept, std::chrono::seconds(11));

    EXPECT_EQ(AuditInstallation::bytes(in.korvalis() / "LEIAME.TXT"), kLeiame);
    EXPECT_EQ(kLeiame.size(), 425u);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.table);
        const auto [fields, recordLength] =
            headerOf(in.korvalis() / (std::string(l.table) + ".DBF"));
        EXPECT_EQ(fields, l.fields);
        EXPECT_EQ(recordLength, l.recordLength);
        EXPECT_FALSE(fs::exists(in.korvalis() / (std::string(l.table) + ".CDX")));
        EXPECT_FALSE(fs::exists(in.korvalis() / (std::string(l.table) + ".FPT")));
    }
    // The module tables and their indexes are read, never written.
    EXPECT_EQ(AuditInstallation::changed(before, in.snapshot()), std::vector<std::string>{});

    // Suppliers by name (order 2), not by code or record; every one active.
    expectTable(
        in, "CADFOR",
        {{"00010", kRazaoAlfa, "ALFA", "", "", "", "", "AV BRASIL, 2000", "", "SAO PAULO", "SP", "",
          "", "", kActive},
         {"00030", "BETA INSUMOS LTDA", "BETA", "11222333000144", "BANCO DO BRASIL", "1234-5",
          "98765-0", "RUA DAS FLORES, 100", "CENTRO", "CAMPINAS", "SP", "13010000",
          "(19) 3232-1000", "(19) 3232-1001", kActive},
         {"00005", "DELTA SERVICOS", "", "", "", "", "", "", "", "", "RJ", "", "", "", kActive}});
    // Clients by registration date, the empty date first; phones joined; only "S" blocks.
    expectTable(
        in, "CADCLI",
        {{"00009", "CLIENTE NOVE", "", "", "", "", "", "", "", "", "", "", kActive},
         {"00003", "CLIENTE TRES", "", "", "20010102", "", "", "", "", "", "21 2222-3333", "021",
          kActive},
         {"00005", "CLIENTE CINCO", "", "", "20031220", "", "", "", "", "", "0119 98765-4321",
          "0119 3333-4444", kActive},
         {"00007", "CLIENTE SETE LTDA", "SETE", "07000000000107", "20050515", "RUA SETE, 7",
          "VILA SETE", "SANTOS", "SP", "11000000", "011 5555-1234", "5555-9999", "INATIVO"}});
    // Items by description; codes as stored (blanks before the hyphen), names cut at 50/40.
    expectTable(
        in, "CADITE",
        {{"P0002", "ARRUELA LISA", "", "00099-",
          ("02 -" + std::string(fixture::kLongGroup)).substr(0, 40), "KG", kActive},
         {"P0003", "CABO FLEXIVEL 2,5MM", "",
          ("00010-" + std::string(fixture::kLongSupplier)).substr(0, 50), "09 -", "M", kActive},
         {"P0001", "PORCA M8", "", "00030-BETA INSUMOS LTDA", "01 -FERRAGENS", "UN", kActive}});
    // Quotations by number; slots 1, 3 and 10 of number 120; the least price as stored.
    expectTable(in, "CADCOT",
                {{"95", "20080229", "P0002", "", "4", "", "00005", "DELTA SERVICOS", "5.00",
                  "A VISTA", "FOB", "0.00", "0.00", "20.00", "ATENDIDO", "", "", ""},
                 {"110", "20080331", "P0003", "", "2", "", "00030", "BETA INSUMOS LTDA", "2.00", "",
                  "", "0.30", "0.00", "4.00", "PENDENTE", "", "", ""},
                 {"120", "20080301", "P0001", "PORCA M8", "3", "UN", "00030", "BETA INSUMOS LTDA",
                  "10.00", "30/60 DIAS", "CIF", "3.00", "5.40", "30.00", "ATENDIDO", "", "", ""},
                 {"120", "20080301", "P0002", "ARRUELA LISA", "3", "KG", "00099", "", "0.00",
                  "30/60 DIAS", "CIF", "0.00", "0.00", "0.00", "PENDENTE", "", "", ""},
                 {"120", "20080301", "P0003", "CABO FLEXIVEL 2,5MM", "1", "M", "00010", kRazaoAlfa,
                  "7.13", "30/60 DIAS", "CIF", "0.45", "1.07", "8.91", "ATENDIDO", "", "", ""},
                 {"130", "20080401", "P0001", "", "1", "", "", "", "1.01", "", "", "0.00", "0.00",
                  "1.01", "PENDENTE", "", "", ""}});
    // Purchase orders by number, their items in the items' first order; settled or not.
    expectTable(in, "CADPED",
                {{"000035", "20081231", "00010", "30 DIAS", "", "P0002", "6", "KG", "20090105",
                  "0.50", "PENDENTE", "", "", "FOB", "12.00"},
                 {"000040", "20080229", "00010", "A VISTA", "", "P0003", "2", "M", "", "1.50",
                  "PENDENTE", "", "", "FOB", "0.00"},
                 {"000050", "20080310", "00030", "28 DDL", "", "P0001", "5", "UN", "20080320",
                  "10.00", "ATENDIDO", "", "", "CIF", "150.50"},
                 {"000050", "20080310", "00030", "28 DDL", "", "P0002", "4", "KG", "20080320",
                  "7.00", "ATENDIDO", "", "", "CIF", "150.50"},
                 {"000060", "20080401", "00005", "", "", "P0003", "3", "M", "20080402", "1.13",
                  "ATENDIDO", "", "", "", "0.00"},
                 {"000060", "20080401", "00005", "", "", "P0009", "2", "", "20080402", "2.50",
                  "ATENDIDO", "", "", "", "0.00"}});
    // Incoming invoices: the received items only; the total over them, rounded when stored.
    expectTable(in, "CADNFE",
                {{"999999", "", "00010", "3", "20081231", "20090105", "2102", "000035", "P0002",
                  "6", "KG", "0.50", "NAO", "3.00"},
                 {"123456", "", "00030", "1", "20080310", "20080320", "1102", "000050", "P0001",
                  "2", "UN", "10.00", "NAO", "20.00"},
                 {"654321", "", "00005", "2", "20080401", "20080402", "1101", "000060", "P0003",
                  "3", "M", "1.13", "NAO", "4.63"},
                 {"654321", "", "00005", "2", "20080401", "20080402", "1101", "000060", "P0009",
                  "1", "", "2.50", "NAO", "4.63"}});
    // Outgoing invoices by number and series; the terms as text, cut at 30.
    expectTable(in, "CADNFS",
                {{"000900", "1", "", "00005", "20080401", "", "", "",
                  "100/101/102/103/104/105/106/10", "P0001", "", "1", "1.00", "1.00"},
                 {"001000", "1", "", "00007", "20080301", "20080331", "", "", "30/60/90", "P0001",
                  "", "2", "10.56", "21.11"},
                 {"001000", "1", "", "00007", "20080301", "20080331", "", "", "30/60/90", "P0002",
                  "", "3", "0.34", "1.01"},
                 {"001000", "2", "", "00003", "20080229", "20080329", "", "", "", "P0003", "", "1",
                  "5.00", "5.00"}});
    // Receivable titles by due date and number (order 7): open ones and paid ones.
    expectTable(
        in, "CADTR1",
        {{"00003", "BOLETO", "R-0002", "1", "20080229", "20080229", "50.00", "0.00", "50.00"},
         {"00007", "DUPLICATA MERCANTIL", "R-0005", "1", "20080310", "20080310", "100.00", "40.00",
          "60.00"},
         {"00009", "", "R-0001", "1", "20080331", "20080331", "10.00", "0.00", "10.00"},
         {"00005", "BOLETO", "R-0006", "1", "20080401", "20080401", "25.00", "5.00", "20.00"}});
    expectTable(
        in, "CADTR2",
        {{"00005", "R-0009", "1", "20080301", "20080301", "200.00", "0.00", "0.00", "200.00"},
         {"00007", "R-0005", "1", "20080310", "20080305", "100.00", "1.50", "0.25", "40.00"},
         {"00005", "R-0006", "1", "20080401", "20080401", "25.00", "0.00", "0.50", "5.00"},
         {"00007", "R-0003", "1", "20090115", "20080320", "30.00", "0.60", "0.00", "30.00"}});
    // Payable titles: the open ones by value, descending (order 6); the paid ones by due
    // date (order 7).
    expectTable(
        in, "CADTP1",
        {{"DUPLICATA A PAGAR", "", "P-0001", "00030", "111111", "", "20080201", "20080310",
          "500.00"},
         {"DUPLICATA A PAGAR", "", "P-0008", "00030", "888888", "", "20080301", "20080315",
          "450.00"},
         {"", "", "P-0004", "00030", "444444", "", "20080301", "20080401", "300.00"},
         {"NOTA FISCAL", "", "P-0002", "00010", "222222", "", "20080205", "20080229", "75.50"}});
    expectTable(in, "CADTP2",
                {{"DUPLICATA A PAGAR", "", "P-0008", "00030", "888888", "", "20080315", "20080315",
                  "450.00", "0.00", "0.00", "250.00"},
                 {"DUPLICATA A PAGAR", "", "P-0003", "00005", "333333", "", "20080331", "20080331",
                  "1200.00", "12.34", "0.00", "1200.00"},
                 {"", "", "P-0004", "00030", "444444", "", "20080401", "20080301", "300.00", "0.00",
                  "2.50", "200.00"},
                 {"DUPLICATA A PAGAR", "", "P-0005", "00010", "", "", "20090120", "20080229",
                  "80.00", "0.00", "0.00", "50.00"}});

    // Another program reads the same.
    EXPECT_EQ(
        testing_support::readWithDbfread((in.korvalis() / "CADCOT.DBF").string()),
        "95|2008-02-29|P0002||4||00005|DELTA SERVICOS|5.0|A VISTA|FOB|0.0|0.0|20.0|ATENDIDO|||\n"
        "110|2008-03-31|P0003||2||00030|BETA INSUMOS LTDA|2.0|||0.3|0.0|4.0|PENDENTE|||\n"
        "120|2008-03-01|P0001|PORCA M8|3|UN|00030|BETA INSUMOS LTDA|10.0|30/60 DIAS|CIF|"
        "3.0|5.4|30.0|ATENDIDO|||\n"
        "120|2008-03-01|P0002|ARRUELA LISA|3|KG|00099||0.0|30/60 DIAS|CIF|0.0|0.0|0.0|"
        "PENDENTE|||\n"
        "120|2008-03-01|P0003|CABO FLEXIVEL 2,5MM|1|M|00010|" +
            kRazaoAlfa +
            "|7.13|30/60 DIAS|CIF|0.45|1.07|8.91|ATENDIDO|||\n"
            "130|2008-04-01|P0001||1||||1.01|||0.0|0.0|1.01|PENDENTE|||\n");
    EXPECT_EQ(testing_support::readWithDbfread((in.korvalis() / "CADCLI.DBF").string()),
              "00009|CLIENTE NOVE|||None||||||||ATIVO\n"
              "00003|CLIENTE TRES|||2001-01-02||||||21 2222-3333|021|ATIVO\n"
              "00005|CLIENTE CINCO|||2003-12-20||||||0119 98765-4321|0119 3333-4444|ATIVO\n"
              "00007|CLIENTE SETE LTDA|SETE|07000000000107|2005-05-15|RUA SETE, 7|VILA SETE|"
              "SANTOS|SP|11000000|011 5555-1234|5555-9999|INATIVO\n");
}

// The periods that matter besides the proposed one: which records each table holds.
TEST_F(AuditExportTest, PeriodsSelectByTheirStepsDates) {
    in.writeAll();
    struct Case {
        const char* name;
        rt::Date first, last;
        std::vector<std::vector<std::string>> tables;  // CADCOT ... CADTP2, by identity
    };
    const Case cases[] = {
        {"march: bounds on 29/02 and 01/04 left out, 01/03 and 31/03 in",
         day(1, 3, 2008),
         day(31, 3, 2008),
         {{"110/P0003", "120/P0001", "120/P0002", "120/P0003"},
          {"000050/P0001", "000050/P0002"},
          {"000050/P0001"},
          {"001000/1/P0001", "001000/1/P0002"},
          {"R-0005", "R-0001"},
          {"R-0009", "R-0005", "R-0003"},
          {"P-0001", "P-0008"},
          {"P-0008", "P-0003", "P-0004"}}},
        {"both dates empty: only the empty selecting dates",
         rt::Date(),
         rt::Date(),
         {{"100/P0001"},
          {"000045/P0001"},
          {"000045/P0001"},
          {"000950/1/P0002"},
          {"R-0004"},
          {"R-0007"},
          {"P-0007"},
          {}}},
        {"inverted: nothing bound to the period",
         day(31, 12, 2008),
         day(1, 1, 2008),
         {{}, {}, {}, {}, {}, {}, {}, {}}},
    };
    const std::vector<std::pair<const char*, std::vector<size_t>>> ids = {
        {"CADCOT", {0, 2}}, {"CADPED", {0, 5}}, {"CADNFE", {7, 8}}, {"CADNFS", {0, 1, 9}},
        {"CADTR1", {2}},    {"CADTR2", {1}},    {"CADTP1", {2}},    {"CADTP2", {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in.run(c.first, c.last);
        for (size_t t = 0; t < ids.size(); ++t)
            EXPECT_EQ(identities(in, ids[t].first, ids[t].second), c.tables[t]) << ids[t].first;
        // The registers ignore the period.
        EXPECT_EQ(identities(in, "CADFOR", {0}),
                  (std::vector<std::string>{"00010", "00030", "00005"}));
        EXPECT_EQ(identities(in, "CADCLI", {0}).size(), 4u);
        EXPECT_EQ(identities(in, "CADITE", {0}).size(), 3u);
    }
}

TEST_F(AuditExportTest, EmptyPeriodKeepsTheTermsLeadingEmptySlot) {
    in.writeAll();
    in.run(rt::Date(), rt::Date());
    EXPECT_EQ(identities(in, "CADNFS", {8}), std::vector<std::string>{"/30/60"});
}

TEST_F(AuditExportTest, WithoutModuleTablesElevenEmptyTablesAndTheDescription) {
    in.run(day(1, 1, 2008), day(31, 12, 2008));
    EXPECT_EQ(AuditInstallation::bytes(in.korvalis() / "LEIAME.TXT"), kLeiame);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.table);
        EXPECT_EQ(headerOf(in.korvalis() / (std::string(l.table) + ".DBF")).first, l.fields);
        EXPECT_TRUE(in.rows(l.table).empty());
    }
    EXPECT_EQ(in.ui.callsOf("wait").size(), 11u);
    EXPECT_TRUE(in.ui.callsOf("stop").empty());
    EXPECT_EQ(in.sleeper.slept, std::chrono::seconds(11));
}

TEST_F(AuditExportTest, ASecondRunReplacesEverythingAndLeavesOtherFiles) {
    in.writeAll();
    in.run(day(1, 1, 2008), day(31, 12, 2008));
    std::ofstream(in.korvalis() / "NOTAS.TXT") << "do auditor";
    std::ofstream(in.korvalis() / "LEIAME.TXT", std::ios::app) << "texto antigo a mais\r\n";
    // A run over an installation without its stock tables: those steps' tables are emptied.
    fs::remove(in.install() / "STK" / "CADPRO.CDX");
    in.run(day(1, 3, 2008), day(31, 3, 2008));
    EXPECT_EQ(AuditInstallation::bytes(in.korvalis() / "LEIAME.TXT"), kLeiame);
    EXPECT_EQ(AuditInstallation::bytes(in.korvalis() / "NOTAS.TXT"), "do auditor");
    for (const char* t : {"CADITE", "CADCOT", "CADPED", "CADNFE"})
        EXPECT_TRUE(in.rows(t).empty()) << t;
    EXPECT_EQ(in.rows("CADFOR").size(), 3u);
    EXPECT_EQ(identities(in, "CADTR1", {2}), (std::vector<std::string>{"R-0005", "R-0001"}));
}

TEST_F(AuditExportTest, AMissingRequiredFileEmptiesItsStepsSilently) {
    struct Case {
        const char* missing;
        std::vector<const char*> empty;  // the tables left empty
    };
    const Case cases[] = {
        {"BIL/CADPRA.DBF", {"CADPED", "CADNFE", "CADNFS"}},
        {"BIL/CADSER.DBF", {"CADNFS"}},
        {"ARC/CADCLI.CDX", {"CADCLI", "CADNFS"}},
        {"STK/CADPRO.DBF", {"CADITE", "CADCOT", "CADPED", "CADNFE"}},
        {"APY/CADDOC.CDX", {"CADTP1", "CADTP2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        AuditInstallation one;
        one.writeAll();
        fs::remove(one.install() / c.missing);
        one.run(day(1, 1, 2008), day(31, 12, 2008));
        EXPECT_TRUE(one.ui.callsOf("stop").empty());
        EXPECT_TRUE(one.ui.callsOf("error").empty());
        for (const char* table : kTables) {
            const bool empty = std::find_if(c.empty.begin(), c.empty.end(), [&](const char* t) {
                                   return std::string(t) == table;
                               }) != c.empty.end();
            EXPECT_EQ(one.rows(table).empty(), empty) << table;
        }
    }
}

TEST_F(AuditExportTest, AFolderThatCannotBeMadeStopsBeforeAnythingIsWritten) {
    in.writeAll();
    std::ofstream(in.root() / "c" / "KORVALIS") << "um arquivo no caminho";
    in.run(day(1, 1, 2008), day(31, 12, 2008));
    EXPECT_EQ(
        in.ui.transcript(),
        (std::vector<std::string>{"periodo||01/01/2008-31/12/2008",
                                  "stop|Atenção|Não foi possível criar a pasta C:\\KORVALIS."}));
    EXPECT_EQ(AuditInstallation::bytes(in.root() / "c" / "KORVALIS"), "um arquivo no caminho");
}

}  // namespace
}  // namespace audit_test

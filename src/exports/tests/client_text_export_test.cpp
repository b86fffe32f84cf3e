#include "exports/client_text_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "exports/client_text_layouts.h"
#include "platform/context/context.h"
#include "platform/runtime/clock.h"
#include "support/cdx_composer.h"
#include "support/dbfread.h"
#include "support/fake_ui.h"
#include "support/fixed_clock.h"
#include "support/fixed_width_text.h"
#include "support/instant_sleeper.h"
#include "support/table_records.h"

namespace fs = std::filesystem;
using rt::Date;

namespace {

using testing_support::FixedClock;

// The fake Ui, also keeping what the one-value dialog was handed besides caption and prompt.
struct QuestionUi : testing_support::FakeUi {
    std::vector<std::string> pictures, initialValues;
    std::vector<bool> passwords;
    std::function<void()> whilePeriodShown;  // runs while the period dialog is open
    void periodo(Date& initial, Date& final) override {
        if (whilePeriodShown) whilePeriodShown();
        FakeUi::periodo(initial, final);
    }
    void dlgGet(const std::string& caption, const std::string& prompt, std::string& value,
                const std::string& picture, bool password) override {
        pictures.push_back(picture);
        initialValues.push_back(value);
        passwords.push_back(password);
        FakeUi::dlgGet(caption, prompt, value, picture, password);
    }
};

using Rec = testing_support::Record;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using testing_support::B;
using testing_support::L;
using testing_support::R;
using testing_support::textFile;

const std::string kLongSupplier =
    "FORNECEDOR COM UM NOME MUITO LONGO QUE PASSA DE CINQUENTA E CINCO LETRAS";
const std::string kLongClient = "CLIENTE CINQUENTA COM NOME DE MAIS DE QUARENTA LETRAS";

// An installation C:\SISTEMA (or the root of drive D:) made with the engine. The registers'
// physical order differs from code order, and their index files hold the code tag first under
// a name that is not first alphabetically.
class ClientExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/client_export_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = fs::canonical(tmpl);
        saved_ = fs::current_path();
        install_ = root_ / "c" / "SISTEMA";
        fs::create_directories(install_);
        fs::create_directories(root_ / "d");
        drives_.add(os::Drive{'C', (root_ / "c").string(), false});
        drives_.add(os::Drive{'D', (root_ / "d").string(), false});
        os_ = std::make_unique<os::System>(drives_, netErr_);
        db_ = std::make_unique<dbf::WorkAreas>(*os_, errors_, netErr_);
        clock_.set(2024, 3, 15);
        rt::setClock(&clock_);
        fs::current_path(install_);
    }
    void TearDown() override {
        db_->closeAll();
        rt::setClock(nullptr);
        fs::current_path(saved_);
        fs::remove_all(root_);
    }

    Context ctx() { return Context{ui_, errors_, vars_, netErr_, *os_, *db_, config_}; }
    void run() {
        Context c = ctx();
        exports::GERATXTSOLMARINO(c);
    }

    void makeTable(const std::string& path, const std::vector<dbf::FieldDef>& fields,
                   const std::vector<Rec>& records) {
        testing_support::writeTable(*db_, path, fields, records);
    }

    // Code tag first ("ZCODIGO"), postal-code tag second ("ACEP").
    static void writeRegisterIndex(const fs::path& cdx, const std::vector<Rec>& records,
                                   int codeLength) {
        testing_support::ComposedTag code{"ZCODIGO", "CODIGO", codeLength, {}};
        testing_support::ComposedTag cep{"ACEP", "CEP", 8, {}};
        uint32_t recno = 0;
        for (const Rec& r : records) {
            ++recno;
            for (const auto& [name, value] : r.fields) {
                if (name == "CODIGO")
                    code.entries.emplace_back(std::get<std::string>(value), recno);
                if (name == "CEP") cep.entries.emplace_back(std::get<std::string>(value), recno);
            }
        }
        testing_support::writeCdx(cdx.string(), {code, cep});
    }

    void makeInstallation(const fs::path& base) {
        for (const char* d : {"BIL", "ARC", "APY"}) fs::create_directories(base / d);
        const std::vector<Rec> suppliers = {
            {{{"CODIGO", "00030"},
              {"NOME", "FORNECEDOR TRINTA"},
              {"ENDERECO", "RUA A, 1"},
              {"BAIRRO", "CENTRO"},
              {"ESTADO", "SP"},
              {"CIDADE", "SAO PAULO"},
              {"CEP", "01001000"},
              {"CGC", "11222333000144"},
              {"INSC", "110042490114"}}},
            {{{"CODIGO", "00010"},
              {"NOME", kLongSupplier},
              {"ENDERECO", "AV B"},
              {"ESTADO", "rn"},
              {"CIDADE", "NATAL"},
              {"CEP", "99000000"}}},
            {{{"CODIGO", "00020"}, {"NOME", "FORNECEDOR APAGADO"}, {"CEP", "00000001"}}, true},
            {{{"CODIGO", "00005"}, {"NOME", "ABC"}, {"ESTADO", "RN"}, {"CEP", "50000000"}}},
        };
        makeTable(".\\APY\\CADFOR.DBF",
                  {{"CODIGO", 'C', 5, 0},
                   {"NOME", 'C', 60, 0},
                   {"ENDERECO", 'C', 40, 0},
                   {"BAIRRO", 'C', 20, 0},
                   {"ESTADO", 'C', 2, 0},
                   {"CIDADE", 'C', 20, 0},
                   {"CEP", 'C', 8, 0},
                   {"CGC", 'C', 14, 0},
                   {"INSC", 'C', 18, 0}},
                  suppliers);
        writeRegisterIndex(base / "APY" / "CADFOR.CDX", suppliers, 5);

        const std::vector<Rec> clients = {
            {{{"CODIGO", "00200"},
              {"NOME", "CLIENTE DUZENTOS"},
              {"TIPOCLI", "F"},
              {"ENDERECO", "RUA C, 200"},
              {"BAIRRO", "LAPA"},
              {"ESTADO", "RJ"},
              {"CIDADE", "RIO"},
              {"CEP", "20000000"},
              {"INSC", "ISENTO"},
              {"CONTATO", "MARIA"},
              {"TELEX", "duzentos@example.com.br"}}},
            {{{"CODIGO", "00100"},
              {"NOME", "CLIENTE CEM"},
              {"TIPOCLI", "J"},
              {"ESTADO", "DF"},
              {"CEP", "70000000"}}},
            {{{"CODIGO", "00150"}, {"NOME", "CLIENTE APAGADO"}, {"CEP", "00000002"}}, true},
            {{{"CODIGO", "00050"},
              {"NOME", kLongClient},
              {"TIPOCLI", "J"},
              {"ESTADO", "  "},
              {"CEP", "10000000"},
              {"CONTATO", "JOSE DA SILVA SAURO"}}},
        };
        makeTable(".\\ARC\\CADCLI.DBF",
                  {{"CODIGO", 'C', 5, 0},
                   {"NOME", 'C', 60, 0},
                   {"TIPOCLI", 'C', 1, 0},
                   {"ENDERECO", 'C', 40, 0},
                   {"BAIRRO", 'C', 20, 0},
                   {"ESTADO", 'C', 2, 0},
                   {"CIDADE", 'C', 20, 0},
                   {"CEP", 'C', 8, 0},
                   {"INSC", 'C', 18, 0},
                   {"CONTATO", 'C', 20, 0},
                   {"TELEX", 'C', 60, 0}},
                  clients);
        writeRegisterIndex(base / "ARC" / "CADCLI.CDX", clients, 5);

        const std::vector<dbf::FieldDef> payables = {{"NUMTIT", 'C', 9, 0},
                                                     {"CODFOR", 'C', 5, 0},
                                                     {"DATEMI", 'D', 8, 0},
                                                     {"DATVEN", 'D', 8, 0},
                                                     {"VALOR", 'N', 14, 2}};
        auto d = [](int y, int m, int day) { return Date::fromYmd(y, m, day); };
        makeTable(".\\APY\\CADTTP.DBF", payables,
                  {
                      {{{"NUMTIT", "000000001"},
                        {"CODFOR", "00030"},
                        {"DATEMI", d(2024, 3, 1)},
                        {"DATVEN", d(2024, 4, 10)},
                        {"VALOR", 1234.5}}},
                      {{{"NUMTIT", "000000002"},
                        {"CODFOR", "00010"},
                        {"DATEMI", d(2024, 2, 10)},
                        {"DATVEN", d(2024, 3, 31)},
                        {"VALOR", 0.5}}},
                      {{{"NUMTIT", "000000003"},
                        {"CODFOR", "00099"},
                        {"DATEMI", d(2024, 3, 15)},
                        {"DATVEN", d(2024, 3, 20)},
                        {"VALOR", -1234.5}}},
                      {{{"NUMTIT", "000000004"},
                        {"CODFOR", "00020"},
                        {"DATEMI", d(2024, 3, 31)},
                        {"DATVEN", d(2024, 3, 1)},
                        {"VALOR", 10.0}}},
                      {{{"NUMTIT", "000000005"},
                        {"CODFOR", "00005"},
                        {"DATEMI", d(2024, 3, 10)},
                        {"DATVEN", d(2024, 3, 10)},
                        {"VALOR", 5.0}},
                       true},
                      {{{"NUMTIT", "000000006"},
                        {"CODFOR", "00005"},
                        {"DATVEN", d(2024, 3, 5)},
                        {"VALOR", 6.0}}},
                      {{{"NUMTIT", "000000007"},
                        {"CODFOR", "00005"},
                        {"DATEMI", d(2024, 3, 5)},
                        {"VALOR", 7.0}}},
                      {{{"NUMTIT", "000000008"},
                        {"CODFOR", "00005"},
                        {"DATEMI", d(2024, 2, 29)},
                        {"DATVEN", d(2024, 4, 1)},
                        {"VALOR", 8.0}}},
                      {{{"NUMTIT", "000000009"},
                        {"CODFOR", "00030"},
                        {"DATEMI", d(2024, 3, 2)},
                        {"DATVEN", d(2024, 3, 2)}}},
                  });
        makeTable(".\\ARC\\CADTTR.DBF",
                  {{"NUMTIT", 'C', 9, 0},
                   {"CODCLI", 'C', 5, 0},
                   {"DATEMI", 'D', 8, 0},
                   {"DATVEN", 'D', 8, 0},
                   {"VALOR", 'N', 15, 2}},
                  {
                      {{{"NUMTIT", "R00000001"},
                        {"CODCLI", "00100"},
                        {"DATEMI", d(2024, 3, 10)},
                        {"DATVEN", d(2024, 3, 20)},
                        {"VALOR", 500.0}}},
                      {{{"NUMTIT", "R00000002"},
                        {"CODCLI", "00150"},
                        {"DATEMI", d(2024, 3, 1)},
                        {"DATVEN", d(2024, 5, 1)},
                        {"VALOR", 1.25}}},
                      {{{"NUMTIT", "R00000003"},
                        {"CODCLI", "00050"},
                        {"DATEMI", d(2024, 1, 1)},
                        {"DATVEN", d(2024, 3, 31)},
                        {"VALOR", 123456789012.34}}},
                      {{{"NUMTIT", "R00000004"},
                        {"CODCLI", "00100"},
                        {"DATEMI", d(2024, 3, 10)},
                        {"DATVEN", d(2024, 3, 10)},
                        {"VALOR", 4.0}},
                       true},
                  });
        makeTable(".\\BIL\\CADTRA.DBF", {{"CODIGO", 'C', 3, 0}, {"DESCRICAO", 'C', 50, 0}},
                  {
                      {{{"CODIGO", "002"}, {"DESCRICAO", "TRANSPORTES DOIS"}}},
                      {{{"CODIGO", "1"}, {"DESCRICAO", "TRANSPORTADORA UM"}}},
                      {{{"CODIGO", "003"}, {"DESCRICAO", "APAGADA"}}, true},
                      {{{"CODIGO", "004"},
                        {"DESCRICAO", "TRANSPORTADORA QUATRO COM DESCRICAO DE MAIS DE QUARENTA"}}},
                  });
    }

    std::vector<std::string> workTables(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n.size() == 12 && n.rfind("TEMP", 0) == 0 && n.substr(8) == ".DBF")
                names.push_back(n);
        }
        return names;
    }

    // The dBase twin holds the same records in the same order as its text file.
    void expectTwin(const fs::path& txtDir, const std::string& base,
                    const std::vector<dbf::FieldDef>& layout) {
        dbf::Table* twin = db_->use(".\\TXT\\" + base + ".DBF", "TWIN");
        ASSERT_NE(twin, nullptr) << base;
        ASSERT_EQ(twin->fields().size(), layout.size()) << base;
        for (size_t i = 0; i < layout.size(); ++i) {
            EXPECT_EQ(twin->fields()[i].name, layout[i].name);
            EXPECT_EQ(twin->fields()[i].type, layout[i].type);
            EXPECT_EQ(twin->fields()[i].length, layout[i].length);
            EXPECT_EQ(twin->fields()[i].decimals, layout[i].decimals);
        }
        twin->copyToText(".\\TWIN.TXT");
        db_->close("TWIN");
        EXPECT_EQ(readFile(fs::current_path() / "TWIN.TXT"), readFile(txtDir / (base + ".TXT")))
            << base;
        fs::remove(fs::current_path() / "TWIN.TXT");
    }

    fs::path root_, install_, saved_;
    os::DriveTable drives_;
    rt::NetworkError netErr_;
    QuestionUi ui_;
    rt::ErrorHandler errors_{ui_};
    rt::MemVars vars_;
    rt::Config config_;
    std::unique_ptr<os::System> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
    testing_support::InstantSleeper noSleep_;
    FixedClock clock_;
};

std::string payLine(const std::string& num, const std::string& code, const std::string& name,
                    const std::string& emi, const std::string& ven, const std::string& value) {
    return L(num, 9) + B(3) + L("0" + code, 6) + B(2) + L(name, 20) + B(10) + L(emi, 8) +
           L(ven, 8) + L(ven, 8) + R(value, 17) + R(value, 18) + "1";
}

std::string receiveLine(const std::string& num, const std::string& code, const std::string& name,
                        const std::string& emi, const std::string& ven, const std::string& value) {
    return L(num, 9) + B(3) + L("0" + code, 6) + B(2) + L(name, 20) + L(emi, 8) + L(ven, 8) +
           L(ven, 8) + R(value, 17) + R(value, 17);
}

// The first payables line written out whole: the helpers above are checked against it.
const std::string kFirstPayablesLine =
    "000000001   000030  FORNECEDOR TRINTA   "
    "          202403012024041020240410 "
    "         1234.50           1234.501";

const std::vector<std::string> kPayablesByEmission = {
    payLine("000000001", "00030", "FORNECEDOR TRINTA", "20240301", "20240410", "1234.50"),
    payLine("000000003", "00099", "", "20240315", "20240320", "-1234.50"),
    payLine("000000004", "00020", "", "20240331", "20240301", "10.00"),
    payLine("000000007", "00005", "ABC", "20240305", "", "7.00"),
    payLine("000000009", "00030", "FORNECEDOR TRINTA", "20240302", "20240302", "0.00"),
};
const std::vector<std::string> kPayablesByDueDate = {
    payLine("000000002", "00010", kLongSupplier, "20240210", "20240331", "0.50"),
    payLine("000000003", "00099", "", "20240315", "20240320", "-1234.50"),
    payLine("000000004", "00020", "", "20240331", "20240301", "10.00"),
    payLine("000000006", "00005", "ABC", "", "20240305", "6.00"),
    payLine("000000009", "00030", "FORNECEDOR TRINTA", "20240302", "20240302", "0.00"),
};
const std::vector<std::string> kReceivablesByEmission = {
    receiveLine("R00000001", "00100", "CLIENTE CEM", "20240310", "20240320", "500.00"),
    receiveLine("R00000002", "00150", "", "20240301", "20240501", "1.25"),
};
const std::vector<std::string> kReceivablesByDueDate = {
    receiveLine("R00000001", "00100", "CLIENTE CEM", "20240310", "20240320", "500.00"),
    receiveLine("R00000003", "00050", kLongClient, "20240101", "20240331", "123456789012.34"),
};

std::string supplierLine(const std::string& code, const std::string& name, const std::string& end,
                         const std::string& bairro, const std::string& uf, const std::string& city,
                         const std::string& state, const std::string& cep, const std::string& cgc,
                         const std::string& insc) {
    return B(2) + L("0" + code, 6) + B(2) + L(name, 55) + L(name, 30) + L(end, 55) + L(bairro, 20) +
           L(uf, 2) + B(5) + L(city, 20) + L(state, 20) + L(cep, 8) + B(1) + L(cgc, 14) +
           L(insc, 18) + B(20) + "01058" + B(20) + B(20);
}

const std::vector<std::string> kSuppliers = {
    supplierLine("00005", "ABC", "", "", "RN", "", "RIO GRANDE DO NORTE", "50000000", "", ""),
    supplierLine("00010", kLongSupplier, "AV B", "", "rn", "NATAL", "", "99000000", "", ""),
    supplierLine("00030", "FORNECEDOR TRINTA", "RUA A, 1", "CENTRO", "SP", "SAO PAULO", "SAO PAULO",
                 "01001000", "11222333000144", "110042490114"),
};

std::string clientLine(const std::string& code, const std::string& name, const std::string& kind,
                       const std::string& end, const std::string& uf, const std::string& city,
                       const std::string& bairro, const std::string& state, const std::string& cep,
                       const std::string& contact, const std::string& insc,
                       const std::string& mail) {
    return B(2) + L("0" + code, 6) + B(2) + L(name, 40) + L(kind, 1) + L(name, 20) + B(1) +
           L(end, 40) + L(uf, 2) + B(5) + L(city, 15) + L(bairro, 30) + L(state, 20) + L(cep, 8) +
           L(contact, 15) + L(insc, 18) + B(20) + "01058" + L(mail, 100);
}

const std::vector<std::string> kClients = {
    clientLine("00050", kLongClient, "J", "", "  ", "", "", "", "10000000", "JOSE DA SILVA SAURO",
               "", ""),
    clientLine("00100", "CLIENTE CEM", "J", "", "DF", "", "", "DISTRITO FEDERAL", "70000000", "",
               "", ""),
    clientLine("00200", "CLIENTE DUZENTOS", "F", "RUA C, 200", "RJ", "RIO", "LAPA",
               "RIO DE JANEIRO", "20000000", "MARIA", "ISENTO", "duzentos@example.com.br"),
};

const std::vector<std::string> kCarriers = {
    B(2) + "000002" + L("TRANSPORTES DOIS", 40),
    B(2) + "0001  " + L("TRANSPORTADORA UM", 40),
    B(2) + "000004" + L("TRANSPORTADORA QUATRO COM DESCRICAO DE MAIS DE QUARENTA", 40),
};

TEST_F(ClientExportTest, WritesTheTenFilesForEitherReferenceDate) {
    makeInstallation(install_);
    struct Case {
        std::string answer;
        std::vector<std::string> payables, receivables;
    };
    const Case cases[] = {{"1", kPayablesByEmission, kReceivablesByEmission},
                          {"2", kPayablesByDueDate, kReceivablesByDueDate}};
    for (const auto& c : cases) {
        SCOPED_TRACE("answer " + c.answer);
        ui_.calls.clear();
        ui_.textAnswers = {c.answer};
        run();
        const fs::path txt = install_ / "TXT";
        EXPECT_EQ(readFile(txt / "PAGAR_20240301_20240331.TXT"), textFile(c.payables));
        EXPECT_EQ(readFile(txt / "RECEBER_20240301_20240331.TXT"), textFile(c.receivables));
        EXPECT_EQ(readFile(txt / "FORNECEDORES.TXT"), textFile(kSuppliers));
        EXPECT_EQ(readFile(txt / "CLIENTES.TXT"), textFile(kClients));
        EXPECT_EQ(readFile(txt / "TRANSPORTADORAS.TXT"), textFile(kCarriers));
        for (const auto& l : c.payables) EXPECT_EQ(l.size(), 110u);
        if (c.answer == "1") {
            EXPECT_EQ(c.payables[0], kFirstPayablesLine);
        }
        for (const auto& l : kSuppliers) EXPECT_EQ(l.size(), 323u);
        for (const auto& l : kClients) EXPECT_EQ(l.size(), 350u);

        namespace layout = exports::client_text;
        expectTwin(txt, "PAGAR_20240301_20240331", layout::kPayables);
        expectTwin(txt, "RECEBER_20240301_20240331", layout::kReceivables);
        expectTwin(txt, "FORNECEDORES", layout::kSuppliers);
        expectTwin(txt, "CLIENTES", layout::kClients);
        expectTwin(txt, "TRANSPORTADORAS", layout::kCarriers);

        if (c.answer == "1") {
            EXPECT_EQ(
                testing_support::readWithDbfread((txt / "PAGAR_20240301_20240331.DBF").string()),
                "000000001||000030||FORNECEDOR TRINTA||2024-03-01|2024-04-10|2024-04-10|1234.5|"
                "1234.5|1\n"
                "000000003||000099||||2024-03-15|2024-03-20|2024-03-20|-1234.5|-1234.5|1\n"
                "000000004||000020||||2024-03-31|2024-03-01|2024-03-01|10.0|10.0|1\n"
                "000000007||000005||ABC||2024-03-05|None|None|7.0|7.0|1\n"
                "000000009||000030||FORNECEDOR TRINTA||2024-03-02|2024-03-02|2024-03-02|0.0|"
                "0.0|1\n");
        }

        EXPECT_EQ(ui_.transcript(),
                  (std::vector<std::string>{
                      "periodo||01/03/2024-31/03/2024",
                      "dlgget|Data de referência|1=Data de emissão\r\n2=Data de vencimento",
                      "info|Atenção|Foram gerados os arquivos: \r\n\r\n"
                      "C:\\SISTEMA\\TXT\\PAGAR_20240301_20240331.TXT\r\n"
                      "C:\\SISTEMA\\TXT\\RECEBER_20240301_20240331.TXT\r\n"
                      "C:\\SISTEMA\\TXT\\FORNECEDORES.TXT\r\n"
                      "C:\\SISTEMA\\TXT\\CLIENTES.TXT\r\n"
                      "C:\\SISTEMA\\TXT\\TRANSPORTADORAS.TXT\r\n"}));
        EXPECT_TRUE(db_->aliases().empty());
        // The answer starts as one blank, edited under the digit picture, not masked.
        EXPECT_EQ(ui_.initialValues, std::vector<std::string>{" "});
        EXPECT_EQ(ui_.pictures, std::vector<std::string>{"9"});
        EXPECT_EQ(ui_.passwords, std::vector<bool>{false});
        ui_.initialValues.clear(), ui_.pictures.clear(), ui_.passwords.clear();
    }
    // Both runs left their five work tables; the sources are unchanged.
    EXPECT_EQ(workTables(install_).size(), 10u);
}

TEST_F(ClientExportTest, OtherAnswersFilterByDueDate) {
    makeInstallation(install_);
    for (const std::string answer : {" ", "0", "9", ""}) {
        ui_.textAnswers = {answer};
        run();
        EXPECT_EQ(readFile(install_ / "TXT" / "PAGAR_20240301_20240331.TXT"),
                  textFile(kPayablesByDueDate))
            << '"' << answer << '"';
    }
    // Closed without an answer: the blank stays, due date again.
    fs::remove_all(install_ / "TXT");
    run();
    EXPECT_EQ(readFile(install_ / "TXT" / "RECEBER_20240301_20240331.TXT"),
              textFile(kReceivablesByDueDate));
}

TEST_F(ClientExportTest, PeriodPresetToTheMonthAndBadPeriodsEndSilently) {
    makeInstallation(install_);
    struct Case {
        Date today;
        std::string preset;
        Date first, last;
    };
    const Case cases[] = {
        {Date::fromYmd(2024, 2, 15), "01/02/2024-29/02/2024", Date(), Date::fromYmd(2024, 2, 29)},
        {Date::fromYmd(2023, 12, 31), "01/12/2023-31/12/2023", Date::fromYmd(2023, 12, 1), Date()},
        {Date::fromYmd(2023, 1, 1), "01/01/2023-31/01/2023", Date(), Date()},
        {Date::fromYmd(2024, 3, 15), "01/03/2024-31/03/2024", Date::fromYmd(2024, 3, 2),
         Date::fromYmd(2024, 3, 1)},
    };
    for (const auto& c : cases) {
        clock_.set(c.today.year(), c.today.month(), c.today.day());
        ui_.calls.clear();
        ui_.periodAnswers = {{c.first, c.last}};
        run();
        EXPECT_EQ(ui_.transcript(), std::vector<std::string>{"periodo||" + c.preset});
    }
    EXPECT_FALSE(fs::exists(install_ / "TXT"));
    EXPECT_TRUE(workTables(install_).empty());
    EXPECT_TRUE(db_->aliases().empty());
}

TEST_F(ClientExportTest, OneDayPeriodAndPeriodWithoutTitles) {
    makeInstallation(install_);
    struct Case {
        Date day;
        std::string payables;
        size_t payLines;
    };
    const Case cases[] = {{Date::fromYmd(2024, 3, 2), "PAGAR_20240302_20240302", 1},
                          {Date::fromYmd(2030, 1, 1), "PAGAR_20300101_20300101", 0}};
    for (const auto& c : cases) {
        ui_.periodAnswers = {{c.day, c.day}};
        ui_.textAnswers = {"1"};
        ui_.calls.clear();
        run();
        const std::string bytes = readFile(install_ / "TXT" / (c.payables + ".TXT"));
        EXPECT_EQ(bytes.size(), c.payLines == 0 ? 0u : c.payLines * 112 + 1) << c.payables;
        ASSERT_TRUE(fs::exists(install_ / "TXT" / (c.payables + ".DBF")));
        dbf::Table* twin = db_->use(".\\TXT\\" + c.payables + ".DBF", "TWIN");
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->recCount(), c.payLines);
        db_->close("TWIN");
        ASSERT_EQ(ui_.callsOf("info").size(), 1u);
        EXPECT_NE(ui_.callsOf("info")[0].text.find(c.payables + ".TXT"), std::string::npos);
    }
    EXPECT_EQ(readFile(install_ / "TXT" / "RECEBER_20300101_20300101.TXT"), "");
}

TEST_F(ClientExportTest, FullPathsFollowTheInstallationFolder) {
    // At the root of a drive the current directory is empty: two backslashes after the letter.
    struct Case {
        fs::path folder;
        std::string prefix;
    };
    const Case cases[] = {
        {root_ / "d", "D:\\\\TXT\\"},
        {root_ / "c" / "EMPRESAS" / "SOL MARINO", "C:\\EMPRESAS\\SOL MARINO\\TXT\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        fs::create_directories(c.folder);
        fs::current_path(c.folder);
        makeInstallation(c.folder);
        ui_.calls.clear();
        ui_.textAnswers = {"1"};
        run();
        EXPECT_EQ(readFile(c.folder / "TXT" / "CLIENTES.TXT"), textFile(kClients));
        ASSERT_EQ(ui_.callsOf("info").size(), 1u);
        EXPECT_EQ(ui_.callsOf("info")[0].text,
                  "Foram gerados os arquivos: \r\n\r\n" + c.prefix +
                      "PAGAR_20240301_20240331.TXT\r\n" + c.prefix +
                      "RECEBER_20240301_20240331.TXT\r\n" + c.prefix + "FORNECEDORES.TXT\r\n" +
                      c.prefix + "CLIENTES.TXT\r\n" + c.prefix + "TRANSPORTADORAS.TXT\r\n");
        for (const char* twin : {"PAGAR_20240301_20240331.DBF", "RECEBER_20240301_20240331.DBF",
                                 "FORNECEDORES.DBF", "CLIENTES.DBF", "TRANSPORTADORAS.DBF"})
            EXPECT_TRUE(fs::is_regular_file(c.folder / "TXT" / twin)) << twin;
    }
}

// Amounts go through the number rules of the fixed-width copy; E2_VLCRUZ has one place more
// than E2_VALOR and the receivables' fields, so a 15-digit amount fits only there. An amount
// too wide goes to the error dialog, whose Default writes asterisks.
TEST_F(ClientExportTest, AmountsInSeventeenAndEighteenPlaces) {
    makeInstallation(install_);
    struct Case {
        double value;
        std::string in17, in18;
    };
    const std::string stars(17, '*');
    const Case cases[] = {
        {1.005, "1.01", "1.01"},
        {8.995, "9.00", "9.00"},
        {-0.005, "-0.01", "-0.01"},
        {-0.001, "0.00", "0.00"},
        {2.5, "2.50", "2.50"},
        {12345678901234.5, "12345678901234.50", "12345678901234.50"},
        {-1234567890123.5, "-1234567890123.50", "-1234567890123.50"},
        {-12345678901234.5, stars, "-12345678901234.50"},
        {123456789012345.5, stars, "123456789012345.50"},
        // Sixteen significant digits at most: the seventeenth rounds, the places after are 0.
        {123456789012345.67, stars, "123456789012345.70"},
    };
    std::vector<Rec> titles;
    int n = 0;
    for (const auto& c : cases)
        titles.push_back({{{"NUMTIT", std::to_string(++n)},
                           {"CODFOR", "00005"},
                           {"CODCLI", "00100"},
                           {"DATEMI", Date::fromYmd(2024, 3, 5)},
                           {"DATVEN", Date::fromYmd(2024, 3, 5)},
                           {"VALOR", c.value}}});
    for (const char* table : {".\\APY\\CADTTP.DBF", ".\\ARC\\CADTTR.DBF"})
        makeTable(table,
                  {{"NUMTIT", 'C', 9, 0},
                   {"CODFOR", 'C', 5, 0},
                   {"CODCLI", 'C', 5, 0},
                   {"DATEMI", 'D', 8, 0},
                   {"DATVEN", 'D', 8, 0},
                   {"VALOR", 'N', 20, 3}},
                  titles);
    // One error for each field too narrow: E2_VALOR, E2_VLCRUZ, E1_VALOR and E1_VLCRUZ.
    size_t errors = 0;
    for (const auto& c : cases) errors += (c.in17 == stars ? 3 : 0) + (c.in18[0] == '*' ? 1 : 0);
    ui_.errorAnswers.assign(errors, rt::Ui::ErrorChoice::Default);
    ui_.textAnswers = {"1"};
    run();
    EXPECT_EQ(ui_.callsOf("error").size(), errors);
    EXPECT_EQ(ui_.callsOf("info").size(), 1u);

    const std::string pay = readFile(install_ / "TXT" / "PAGAR_20240301_20240331.TXT");
    const std::string receive = readFile(install_ / "TXT" / "RECEBER_20240301_20240331.TXT");
    ASSERT_EQ(pay.size(), std::size(cases) * 112 + 1);
    ASSERT_EQ(receive.size(), std::size(cases) * 100 + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.in18);
        EXPECT_EQ(pay.substr(i * 112 + 74, 17), R(c.in17, 17));
        EXPECT_EQ(pay.substr(i * 112 + 91, 18), R(c.in18, 18));
        EXPECT_EQ(receive.substr(i * 100 + 64, 17), R(c.in17, 17));
        EXPECT_EQ(receive.substr(i * 100 + 81, 17), R(c.in17, 17));
    }
}

// The first work table's name is drawn before the period dialog; files that appear meanwhile,
// and the payables table itself, are never overwritten: a taken name is drawn again.
TEST_F(ClientExportTest, WorkTablesNeverReplaceAnExistingFile) {
    makeInstallation(install_);
    const std::vector<std::string> free = {"TEMP0100.DBF", "TEMP0200.DBF", "TEMP0300.DBF",
                                           "TEMP0400.DBF", "TEMP0500.DBF"};
    ui_.whilePeriodShown = [&] {
        char name[16];
        for (int i = 0; i <= 9999; ++i) {
            std::snprintf(name, sizeof name, "TEMP%04d.DBF", i);
            if (std::find(free.begin(), free.end(), name) == free.end())
                std::ofstream(install_ / name) << "kept";
        }
    };
    ui_.textAnswers = {"1"};
    run();
    EXPECT_EQ(ui_.callsOf("info").size(), 1u);
    EXPECT_EQ(readFile(install_ / "TXT" / "CLIENTES.TXT"), textFile(kClients));
    size_t kept = 0;
    for (const auto& name : workTables(install_)) {
        const bool isFree = std::find(free.begin(), free.end(), name) != free.end();
        if (isFree) {
            EXPECT_GT(fs::file_size(install_ / name), 4u) << name;  // a work table now
        } else {
            kept += readFile(install_ / name) == "kept";
        }
    }
    EXPECT_EQ(kept, 10000u - free.size());
}

TEST_F(ClientExportTest, OutputFolderThatCannotBeMadeStopsWithABox) {
    makeInstallation(install_);
    std::ofstream(install_ / "TXT") << "a file where the folder should be";
    ui_.textAnswers = {"1"};
    run();
    const auto stops = ui_.callsOf("stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].title, "Atenção");
    EXPECT_NE(stops[0].text.find("C:\\SISTEMA\\TXT"), std::string::npos);
    EXPECT_TRUE(ui_.callsOf("info").empty());
    EXPECT_TRUE(db_->aliases().empty());
    EXPECT_TRUE(fs::is_regular_file(install_ / "TXT"));
}

TEST(NOMEEST, StateNames) {
    struct Case {
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"SP", "SAO PAULO"},
        {"RO", "RONDONIA"},
        {"DF", "DISTRITO FEDERAL"},
        {"RN", "RIO GRANDE DO NORTE"},
        {"MS", "MATO GROSSO DO SUL"},
        {"MT", "MATO GROSSO"},
        {"sp", ""},
        {"  ", ""},
        {"", ""},
        {"S", ""},
        {"SPX", ""},
        {"XX", ""},
        {"SP ", ""},
        {"SAO PAULO", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(exports::NOMEEST(c.code), c.name) << '"' << c.code << '"';
    EXPECT_EQ(exports::NOMEEST("RN").size(), 19u);
}

}  // namespace

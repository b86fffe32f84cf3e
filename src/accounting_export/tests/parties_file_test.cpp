#include "accounting_export/parties_file.h"

#include <gtest/gtest.h>

#include "accounting_export/invoice_items.h"
#include "accounting_export/invoice_references.h"
#include "accounting_export/invoice_tax_lines.h"
#include "accounting_export/invoices_file.h"
#include "expected_lines.h"
#include "sample_books.h"

namespace accounting_test {
namespace {

const std::string kReportHeader =
    "ERROS NA GERA\xC7\xC3O DO ARQUIVO\r\n"
    "---------------------------\r\n"
    "\r\n";

const SrcParty kMaria{"0123456789",
                      "Maria da Silva",
                      true,
                      "AV ATLANTICA",
                      "RIO DE JANEIRO",
                      "22010000",
                      "RJ",
                      "123.456.789-09",
                      "ISENTO",
                      "330455",
                      "000007",
                      "",
                      "CENTRO",
                      ""};
const SrcParty kPadaria{"1234567801",
                        "Padaria P\xC6o Quente Ltda",
                        true,
                        "RUA DAS FLORES",
                        "SAO PAULO",
                        "01001000",
                        "SP",
                        "12.345.678/0001-95",
                        "111.222.333.444",
                        "355030",
                        "000123",
                        "SALA 2",
                        "CENTRO",
                        "1133334444"};
const SrcParty kAlfa{"9876543201",
                     "Fornecedora Alfa S/A",
                     false,
                     "RODOVIA BR 040",
                     "BELO HORIZONTE",
                     "30000000",
                     "MG",
                     "98.765.432/0001-98",
                     "0620001234567",
                     "310620",
                     "001500",
                     "",
                     "DISTRITO INDUSTRIAL",
                     "3132221111"};

class PartiesFile : public FiscalBooksInstallation {
  protected:
    void runSrc() {
        Context c = ctx();
        accounting::SRC(c, state_);
    }
    // The export's file steps in the driver's order, up to the first that ends the program.
    bool runStepsUntilTheEnd() {
        Context c = ctx();
        accounting::InvoiceReferences refs;
        try {
            accounting::SRC(c, state_);
            accounting::FMVIM(c, state_, refs);
            accounting::FMVI2(c, state_, refs);
            accounting::FMVI4(c, state_, refs);
        } catch (const rt::ProgramExit&) {
            return true;
        }
        return false;
    }
    static std::string nameField(const std::string& name) { return L(name, 40); }
};

TEST_F(PartiesFile, CleanRegistersGiveOneLinePerPartyCodeInCodeOrder) {
    write(sampleBooks());
    createExportTables();
    runSrc();

    // The client abroad, the client without movement, the deleted one, and the firm again as a
    // supplier and as a branch (same party code) give no line; the firm stays a client.
    EXPECT_EQ(mmqFile("SRC.TXT"), textFile({srcLine(kMaria), srcLine(kPadaria), srcLine(kAlfa)}));
    EXPECT_EQ(reportFile("erros1.txt"), kReportHeader);
    EXPECT_FALSE(fs::exists(root_ / "viewer.log"));
    EXPECT_EQ(ui_.calls.size(), 1u);  // the company code's dialog only
    EXPECT_TRUE(db_->aliases().empty());
    EXPECT_TRUE(fs::exists(install_ / "temp50.cdx"));
    EXPECT_EQ(os_->listFiles(".", "TEMP????.IDX").size(), 1u);
    // The table itself as another program reads it: the lines in the order appended.
    EXPECT_EQ(dbfread("print([r['CP'] for r in dbfread.DBF(sys.argv[1], encoding='cp850')])",
                      mmq() / "SRC.DBF"),
              "['1234567801', '0123456789', '9876543201']\n");
}

TEST_F(PartiesFile, WarningsAreShownInTheViewerAndTheExportGoesOn) {
    FiscalBooks b = sampleBooks();
    Client twelve;
    twelve.name = "Jos\x82 da Concei\x87\xC6o";  // code page 850 letters stay as they are
    twelve.number = "123.456.789.012";
    Client none;
    none.name = "Sem Documento";
    none.number = " ./- ";
    Client noState;
    noState.name = "sem estado";
    noState.number = "44.444.444/0001-91";
    noState.state = "  ";
    b.clients.insert(b.clients.begin() + 1, twelve);
    b.clients.push_back(none);
    b.suppliers.push_back(noState);
    write(b);
    createExportTables();
    EXPECT_FALSE(runStepsUntilTheEnd());

    const std::string expected =
        kReportHeader + "CLIENTE: " + nameField("JOS\x82 DA CONCEI\x87\xC6O") +
        " sem CNPJ/CPF no cadastro\r\n" + "CLIENTE: " + nameField("SEM DOCUMENTO") +
        " sem CNPJ/CPF no cadastro\r\n" + "FORNECEDOR: " + nameField("SEM ESTADO") +
        " sem ESTADO no cadastro\r\n";
    EXPECT_EQ(reportFile("erros1.txt"), expected);
    EXPECT_EQ(viewerLog(), (root_ / "c" / "erros1.txt").string() + "\n");
    EXPECT_EQ(viewerSaw(), expected);  // the report was whole when it was shown
    EXPECT_TRUE(ui_.callsOf("stop").empty());
    EXPECT_EQ(mmqFile("SRC.TXT"), textFile({srcLine(kMaria), srcLine(kPadaria), srcLine(kAlfa)}));
    for (const char* f : {"FMVIM007.TXT", "FMVI2007.TXT", "FMVI4007.TXT"})
        EXPECT_TRUE(mmqHas(f)) << f;  // the export went on
}

TEST_F(PartiesFile, AnInvalidCnpjWithoutMovementEndsTheProgramAfterTheParties) {
    FiscalBooks b = sampleBooks();
    Client wrong;
    wrong.name = "Invalida Com\x82rcio";
    wrong.number = "12.345.678/0001-96";
    b.clients.push_back(wrong);
    write(b);
    createExportTables();

    EXPECT_TRUE(runStepsUntilTheEnd());
    const std::string expected = kReportHeader + "CLIENTE: " + nameField("INVALIDA COM\x82RCIO") +
                                 " com CNPJ (12.345.678/0001-96) INV\xC1LIDO\r\n";
    EXPECT_EQ(reportFile("erros1.txt"), expected);
    EXPECT_EQ(viewerSaw(), expected);
    ASSERT_EQ(ui_.callsOf("stop").size(), 1u);
    EXPECT_EQ(ui_.callsOf("stop")[0].title, "Atenção");
    EXPECT_EQ(ui_.callsOf("stop")[0].text, "O arquivo de exportação não foi gerado corretamente.");
    // The parties file was written before the end; nothing after it ran.
    EXPECT_EQ(mmqFile("SRC.TXT"), textFile({srcLine(kMaria), srcLine(kPadaria), srcLine(kAlfa)}));
    EXPECT_FALSE(fs::exists(root_ / "c" / "erros2.txt"));
    for (const char* f : {"FMVIM007.TXT", "FMVI2007.TXT", "FMVI4007.TXT", "FMVIM007.CDX"})
        EXPECT_FALSE(mmqHas(f)) << f;
    EXPECT_TRUE(db_->aliases().empty());
}

TEST_F(PartiesFile, NoMovementInThePeriodGivesNoTextFileAndNoViewer) {
    write(sampleBooks());
    createExportTables();
    state_.ddataIni = rt::Date::fromYmd(2024, 2, 1);
    state_.ddataFim = rt::Date::fromYmd(2024, 2, 29);
    runSrc();
    EXPECT_FALSE(mmqHas("SRC.TXT"));
    EXPECT_EQ(dbfread("print(len(dbfread.DBF(sys.argv[1])))", mmq() / "SRC.DBF"), "0\n");
    EXPECT_EQ(reportFile("erros1.txt"), kReportHeader);
    EXPECT_FALSE(fs::exists(root_ / "viewer.log"));
}

TEST_F(PartiesFile, MovementCountsOnlyWithinThePeriodAndTheTakenCfops) {
    FiscalBooks b = sampleBooks();
    // The person's one record moves to the day after the period: she has no movement.
    b.fiscal[2].date = rt::Date::fromYmd(2024, 4, 1);
    // Alfa's entry keeps its date but takes a CFOP the export does not take.
    b.fiscal[1].cfop = "9102";
    write(b);
    createExportTables();
    runSrc();
    EXPECT_EQ(mmqFile("SRC.TXT"), textFile({srcLine(kPadaria)}));
}

TEST_F(PartiesFile, AReportThatCannotBeWrittenLosesItsLinesOnly) {
    FiscalBooks b = sampleBooks();
    Client none;
    none.name = "Sem Documento";
    none.number = "";
    b.clients.push_back(none);
    write(b);
    createExportTables();
    fs::create_directories(root_ / "c" / "erros1.txt");  // a folder where the report goes
    runSrc();
    EXPECT_EQ(viewerLog(), (root_ / "c" / "erros1.txt").string() + "\n");
    EXPECT_EQ(mmqFile("SRC.TXT"), textFile({srcLine(kMaria), srcLine(kPadaria), srcLine(kAlfa)}));
}

}  // namespace
}  // namespace accounting_test

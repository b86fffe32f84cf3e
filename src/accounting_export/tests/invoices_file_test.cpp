#include "accounting_export/invoices_file.h"

#include <gtest/gtest.h>

#include "accounting_export/invoice_references.h"
#include "expected_lines.h"
#include "sample_books.h"

namespace accounting_test {
namespace {

// The sample's invoice lines; the walk (by date) numbers them purchase 1, Maria 2, the entry
// from the bakery 3, the sale 4, the cancelled one 5.
const FmvimInvoice kFromPadaria{"E",     "000900",     "000900", "00000003", "20240311", "20240312",
                                "1.102", "1234567801", "NF",     "1",        "50.00",    "SP",
                                "T",     "01",         "",       ""};
const FmvimInvoice kPurchase{"E",     "004711",     "004711", "00000001", "20240301", "20240305",
                             "2.102", "9876543201", "NF",     "1",        "800.50",   "MG",
                             "T",     "55",         "",       ""};
const FmvimInvoice kSale{"S",     "000102",     "000102", "00000004", "20240320", "20240320",
                         "5.102", "1234567801", "NF",     "1",        "1500.00",  "SP",
                         "P",     "01",         "",       "20240320"};
const FmvimInvoice kToMaria{"S",     "000103",     "000103", "00000002", "20240310", "20240310",
                            "6.102", "0123456789", "NF",     "1",        "200.00",   "RJ",
                            "P",     "01",         "",       "20240310"};
const FmvimInvoice kCancelled{"S",     "000105",     "000105", "00000005", "20240331", "20240331",
                              "5.405", "1234567801", "NF",     "1",        "0.00",     "SP",
                              "P",     "01",         "S",      "20240331"};

class InvoicesFile : public FiscalBooksInstallation {
  protected:
    // True when the step ended the program.
    bool runFmvim() {
        Context c = ctx();
        try {
            accounting::FMVIM(c, state_, refs_);
        } catch (const rt::ProgramExit&) {
            return true;
        }
        return false;
    }
    accounting::InvoiceReferences refs_;
};

TEST_F(InvoicesFile, CleanRecordsGiveNumberedLinesSortedByTypeNumberSeriesAndCfop) {
    write(sampleBooks());
    createExportTables();
    EXPECT_FALSE(runFmvim());

    EXPECT_EQ(mmqFile("FMVIM007.TXT"),
              textFile({fmvimLine(kFromPadaria), fmvimLine(kPurchase), fmvimLine(kSale),
                        fmvimLine(kToMaria), fmvimLine(kCancelled)}));
    EXPECT_EQ(reportFile("erros2.txt"), "");
    EXPECT_FALSE(fs::exists(root_ / "viewer.log"));
    EXPECT_EQ(state_.nxref, 6);
    EXPECT_TRUE(mmqHas("FMVIM007.CDX"));
    EXPECT_TRUE(db_->aliases().empty());
    // Each fiscal record keeps its invoice line's XREF by its record number.
    EXPECT_EQ(refs_.xrefOf(1), "00000004");
    EXPECT_EQ(refs_.xrefOf(2), "00000001");
    EXPECT_EQ(refs_.xrefOf(4), "");  // April
    EXPECT_EQ(refs_.xrefOf(8), "00000003");
    EXPECT_EQ(refs_.count(), 5u);
}

TEST_F(InvoicesFile, NoRecordInThePeriodLeavesTheTableEmptyAndTheNumberAtOne) {
    write(sampleBooks());
    createExportTables();
    state_.ddataIni = state_.ddataFim = rt::Date::fromYmd(2024, 3, 21);
    EXPECT_FALSE(runFmvim());
    EXPECT_FALSE(mmqHas("FMVIM007.TXT"));
    EXPECT_EQ(reportFile("erros2.txt"), "");
    EXPECT_EQ(state_.nxref, 1);
}

Fiscal record(const std::string& num, int day, const std::string& sit, const std::string& cgc,
              const std::string& cfop, const std::string& state) {
    Fiscal f;
    f.num = num, f.exitNumber = num, f.date = march(day), f.issued = march(day);
    f.sit = sit, f.cgc = cgc, f.cfop = cfop, f.state = state;
    f.value = 10;
    return f;
}

TEST_F(InvoicesFile, EveryFaultIsReportedAndOnlyTheLinesBeforeTheFirstAreWritten) {
    FiscalBooks b = sampleBooks();
    b.fiscal = {
        record("000007", 11, "2", "12345678000195", "5102", "RJ"),  // S5
        record("000001", 2, "2", "12345678000195", "5102", "SP"),   // passes
        record("000004", 8, "1", "98.765.432/000", "5102", "SP"),   // E1 E2 E3 E4
        record("000002", 4, "1", "33333333000191", "2102", "MG"),   // E2: no such supplier
        record("000003", 6, "2", "12345678909", "6102", "RJ"),      // passes, but after a fault
        record("000005", 9, "2", "12345678000195", "1102", "RJ"),   // S3
        record("000006", 10, "2", "12345678909", "6102", "SP"),     // S4
        record("000008", 12, "1", "98765432000198", "1102", "MG"),  // E5
        record("000009", 13, "2", "", "5102", "SP"),                // blank CNPJ: no CNPJ check
        record("000010", 14, "2", "1234.5678/0001", "5102", "SP"),  // S1 S2
    };
    write(b);
    createExportTables();
    EXPECT_TRUE(runFmvim());

    const std::string expected =
        "O CNPJ 33333333000191 da NF de entrada 000002 de 04/03/2024 n\xE3o foi encontrado no "
        "cadastro de fornecedores.\r\n"
        "O CNPJ 98.765.432/000 da NF de entrada 000004 de 08/03/2024 \xE9 inv\xE1lido.\r\n"
        "O CNPJ 98.765.432/000 da NF de entrada 000004 de 08/03/2024 n\xE3o foi encontrado no "
        "cadastro de fornecedores.\r\n"
        "O CFOP 5102 da NF 000004 de 08/03/2024 \xE9 inv\xE1lido para entradas.\r\n"
        "O CFOP 5102 da NF 000004 de 08/03/2024 \xE9 inv\xE1lido para entradas do mesmo "
        "estado.\r\n"
        "O CFOP 1102 da NF 000005 de 09/03/2024 \xE9 inv\xE1lido para saidas.\r\n"
        "O CFOP 6102 da NF 000006 de 10/03/2024 \xE9 inv\xE1lido para saidas para o mesmo "
        "estado.\r\n"
        "O CFOP 5102 da NF 000007 de 11/03/2024 \xE9 inv\xE1lido para saidas para outro "
        "estado.\r\n"
        "O CFOP 1102 da NF 000008 de 12/03/2024 \xE9 inv\xE1lido para entradas de outro "
        "estado.\r\n"
        "O CNPJ 1234.5678/0001 da NF de saida 000010 de 14/03/2024 \xE9 inv\xE1lido.\r\n"
        "O CNPJ 1234.5678/0001 da NF de saida 000010 de 14/03/2024 n\xE3o foi encontrado no "
        "cadastro de clientes.\r\n";
    EXPECT_EQ(reportFile("erros2.txt"), expected);
    EXPECT_EQ(viewerLog(), (root_ / "c" / "erros2.txt").string() + "\n");
    EXPECT_EQ(viewerSaw(), expected);
    ASSERT_EQ(ui_.callsOf("stop").size(), 1u);
    EXPECT_EQ(ui_.callsOf("stop")[0].text, "O arquivo de exportação não foi gerado corretamente.");
    EXPECT_EQ(ui_.callsOf("stop")[0].title, "Atenção");

    const FmvimInvoice first{"S",     "000001",     "000001", "00000001", "20240302", "20240302",
                             "5.102", "1234567801", "NF",     "1",        "10.00",    "SP",
                             "P",     "01",         "",       "20240302"};
    EXPECT_EQ(mmqFile("FMVIM007.TXT"), textFile({fmvimLine(first)}));
    EXPECT_EQ(state_.nxref, 2);
    EXPECT_TRUE(db_->aliases().empty());
}

TEST_F(InvoicesFile, TheCompanysStateComesFromTheFirstLiveRecordOfItsTable) {
    FiscalBooks b = sampleBooks();
    b.companyStates = {"RJ", "SP", "MG"};
    b.firstCompanyRecordDeleted = true;
    write(b);
    createExportTables();
    EXPECT_FALSE(runFmvim());
    EXPECT_EQ(reportFile("erros2.txt"), "");
}

TEST_F(InvoicesFile, WithoutACompanyRecordEveryInvoiceIsOfAnotherState) {
    FiscalBooks b = sampleBooks();
    b.companyStates = {};
    b.fiscal = {record("000001", 2, "2", "12345678000195", "5102", "  ")};
    write(b);
    createExportTables();
    EXPECT_TRUE(runFmvim());
    EXPECT_EQ(reportFile("erros2.txt"),
              "O CFOP 5102 da NF 000001 de 02/03/2024 \xE9 inv\xE1lido para saidas para outro "
              "estado.\r\n");
}

TEST_F(InvoicesFile, CancelledInAnyCaseButAccentedLettersStayAsTheyAre) {
    FiscalBooks b = sampleBooks();
    b.fiscal = {record("000001", 2, "2", "12345678000195", "5102", "SP"),
                record("000002", 3, "2", "12345678000195", "5102", "SP"),
                record("000003", 4, "2", "12345678000195", "5102", "SP")};
    b.fiscal[0].obs = "nota cAnCeLaDa";
    b.fiscal[1].obs =
        "CANCEL\x80"
        "DA";  // a code-page letter where the A stands
    b.fiscal[2].obs = "                                CANCELADA";  // cut by the field
    write(b);
    createExportTables();
    EXPECT_FALSE(runFmvim());
    const std::string text = mmqFile("FMVIM007.TXT");
    ASSERT_EQ(text.size(), 3u * 396 + 1);
    EXPECT_EQ(text.substr(333, 1), "S");
    EXPECT_EQ(text.substr(396 + 333, 1), " ");
    EXPECT_EQ(text.substr(2 * 396 + 333, 1), " ");
}

TEST_F(InvoicesFile, AMissingOrderOfTheClientListIsAClearErrorNamingItsIndex) {
    write(sampleBooks());
    createExportTables();
    testing_support::writeCdx(
        txb("LISCLI.CDX").string(),
        {{"ZNOME", "LEFT(NOME,10)", 10, {{"PADARIA", 1}}}, {"MCEP", "CEP", 8, {{"01001000", 1}}}});
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);  // not offered: ends all the same
    EXPECT_TRUE(runFmvim());
    const auto errors = ui_.callsOf("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error.fileName, ".\\TXB\\LISCLI.CDX");
    EXPECT_EQ(errors[0].error.operation, "ORDER 3");
    EXPECT_FALSE(errors[0].error.canDefault);
}

TEST_F(InvoicesFile, ADamagedFiscalTableIsAClearErrorNamingIt) {
    write(sampleBooks());
    createExportTables();
    fs::resize_file(txb("TIPO50.DBF"), 40);  // the header cut inside its field list
    ui_.errorAnswers = {rt::Ui::ErrorChoice::Default, rt::Ui::ErrorChoice::Quit};
    EXPECT_TRUE(runFmvim());
    const auto errors = ui_.callsOf("error");
    ASSERT_FALSE(errors.empty());
    for (const auto& e : errors)
        EXPECT_NE(e.error.fileName.find("TIPO50.DBF"), std::string::npos) << e.error.summary();
}

TEST_F(InvoicesFile, ADamagedIndexFileOfTheFiscalTableIsAClearErrorNamingIt) {
    write(sampleBooks());
    createExportTables();
    writeFile(txb("TIPO50.CDX"), std::string(1536, '\xFF'));
    ui_.errorAnswers = {rt::Ui::ErrorChoice::Default, rt::Ui::ErrorChoice::Default,
                        rt::Ui::ErrorChoice::Quit};
    EXPECT_TRUE(runFmvim());
    const auto errors = ui_.callsOf("error");
    ASSERT_FALSE(errors.empty());
    for (const auto& e : errors)
        EXPECT_NE(e.error.fileName.find("TIPO50.CDX"), std::string::npos) << e.error.summary();
    EXPECT_FALSE(mmqHas("FMVIM007.TXT"));
}

TEST_F(InvoicesFile, AFiscalTableHeldByAnotherProgramIsAnOpenErrorOfferingRetry) {
    write(sampleBooks());
    createExportTables();
    dbf::WorkAreas otherStation(*os_, errors_, netErr_);
    ASSERT_NE(otherStation.use(".\\TXB\\TIPO50.DBF", "HELD", true), nullptr);
    ui_.errorAnswers = {rt::Ui::ErrorChoice::Retry, rt::Ui::ErrorChoice::Quit};
    EXPECT_TRUE(runFmvim());
    const auto errors = ui_.callsOf("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].error.fileName, ".\\TXB\\TIPO50.DBF");
    EXPECT_TRUE(errors[1].error.canRetry);
    EXPECT_FALSE(mmqHas("FMVIM007.TXT"));
}

}  // namespace
}  // namespace accounting_test

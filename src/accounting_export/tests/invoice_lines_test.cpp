#include <gtest/gtest.h>

#include "accounting_export/invoice_items.h"
#include "accounting_export/invoice_references.h"
#include "accounting_export/invoice_tax_lines.h"
#include "accounting_export/invoices_file.h"
#include "expected_lines.h"
#include "sample_books.h"

namespace accounting_test {
namespace {

class InvoiceLines : public FiscalBooksInstallation {
  protected:
    void runInvoiceSteps() {
        Context c = ctx();
        accounting::InvoiceReferences refs;
        accounting::FMVIM(c, state_, refs);
        accounting::FMVI2(c, state_, refs);
        accounting::FMVI4(c, state_, refs);
    }
    // An item of an exit, its amounts left to the caller.
    static Item exitItem(const std::string& num, const std::string& cfop,
                         const std::string& product) {
        return Item{"1", "", num, cfop, "", product, ""};
    }
    // A fiscal record of an exit to the bakery (SP, as the company), or of an entry from a
    // supplier of SP.
    static Fiscal exitToBakery(const std::string& num, int day, const std::string& cfop) {
        Fiscal f;
        f.sit = "2", f.cgc = "12345678000195", f.num = num, f.exitNumber = num;
        f.date = march(day), f.cfop = cfop, f.value = 100, f.base = 100, f.rate = 10;
        f.icms = 10, f.issuer = "55555555000191";
        return f;
    }
};

TEST_F(InvoiceLines, TaxAndItemLinesOfTheSampleInXrefOrder) {
    write(sampleBooks());
    createExportTables();
    runInvoiceSteps();

    EXPECT_EQ(
        mmqFile("FMVI2007.TXT"),
        textFile({
            fmvi2Line({"E", "00000001", "1", "800.50", "12.00", "96.06", "2.102", "1", "COMPRA"}),
            fmvi2Line({"S", "00000002", "1", "0.00", "0.00", "0.00", "6.102", "2", ""}),
            fmvi2Line({"E", "00000003", "1", "50.00", "18.00", "9.00", "1.102", "1", ""}),
            fmvi2Line({"S", "00000004", "1", "1500.00", "18.00", "270.00", "5.102", "1", "VENDA"}),
            fmvi2Line(
                {"S", "00000004", "2", "1500.00", "10.00", "150.00", "5.102", "1", "IPI VENDA"}),
            fmvi2Line({"S", "00000005", "1", "0.00", "0.00", "0.00", "5.405", "3", ""}),
        }));
    // The entry's item is its supplier's (the same number from another firm is not); the
    // sale's two items both come, the one with a blank CFOP taking the record's without its
    // point.
    EXPECT_EQ(mmqFile("FMVI4007.TXT"),
              textFile({
                  fmvi4Line({"00000001", "MP-01", "10.500000", "76.238095", "2102", "12.00", "1",
                             "", "0.00", "96.06", "0.50", "800.50", "0.00", "0.00", "1"}),
                  fmvi4Line({"00000002", "77", "4.000000", "50.000000", "6102", "0.00", "2", "",
                             "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "3"}),
                  fmvi4Line({"00000004", "ABC9", "1.000000", "500.000000", "5405", "0.00", "1", "1",
                             "10.00", "0.00", "0.00", "0.00", "0.00", "0.00", "3"}),
                  fmvi4Line({"00000004", "1001002", "2.000000", "500.000000", "5102", "18.00", "1",
                             "1", "10.00", "180.00", "0.00", "1000.00", "1000.00", "100.00", "1"}),
              }));
    EXPECT_TRUE(mmqHas("FMVI2007.CDX"));
    EXPECT_TRUE(mmqHas("FMVI4007.CDX"));
    EXPECT_TRUE(db_->aliases().empty());
}

TEST_F(InvoiceLines, InvoicesAlikeInNumberSeriesAndCfopKeepTheirOwnXref) {
    FiscalBooks b = sampleBooks();
    Client other;
    other.name = "Outra Padaria";
    other.number = "44444444000191";
    b.clients.push_back(other);
    b.suppliers.push_back(other);
    Fiscal toBakery = exitToBakery("000200", 2, "5102");
    Fiscal toOther = exitToBakery("000200", 3, "5102");
    toOther.cgc = "44444444000191";
    Fiscal fromBakery = exitToBakery("000300", 4, "1102");
    fromBakery.sit = "1";
    Fiscal fromOther = fromBakery;
    fromOther.date = march(5);
    fromOther.cgc = "44444444000191";
    b.fiscal = {toOther, fromOther, toBakery, fromBakery};
    b.ipi = {};
    Item bakerysItem{"1", "", "000300", "1102", "12345678000195", "PAO", ""};
    Item othersItem{"1", "", "000300", "1102", "44444444000191", "BOLO", ""};
    bakerysItem.quantity = othersItem.quantity = 1;
    b.entryItems = {othersItem, bakerysItem};
    b.exitItems = {};
    write(b);
    createExportTables();
    runInvoiceSteps();

    const std::string fmvi2 = mmqFile("FMVI2007.TXT");
    ASSERT_EQ(fmvi2.size(), 4u * 92 + 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fmvi2.substr(size_t(i) * 92 + 1, 8), "0000000" + std::to_string(i + 1)) << i;
    const std::string fmvi4 = mmqFile("FMVI4007.TXT");
    ASSERT_EQ(fmvi4.size(), 2u * 221 + 1);
    EXPECT_EQ(fmvi4.substr(0, 8) + fmvi4.substr(10, 4), "00000003PAO ");
    EXPECT_EQ(fmvi4.substr(221, 8) + fmvi4.substr(231, 4), "00000004BOLO");
}

TEST_F(InvoiceLines, TwoFiscalRecordsOfOneInvoiceShareItsIpiButNotItsItems) {
    FiscalBooks b = sampleBooks();
    b.fiscal = {exitToBakery("000400", 6, "5102"), exitToBakery("000400", 6, "5405")};
    b.ipi = {{"2", "55555555000191", "1", "", "000400", "5102", 5, 100, 5, 0, "IPI"}};
    Item first = exitItem("000400", "5102", "X1"), second = exitItem("000400", "5405", "X2");
    first.quantity = second.quantity = 1;
    b.exitItems = {second, first};
    write(b);
    createExportTables();
    runInvoiceSteps();

    EXPECT_EQ(mmqFile("FMVI2007.TXT"),
              textFile({
                  fmvi2Line({"S", "00000001", "1", "100.00", "10.00", "10.00", "5.102", "1", ""}),
                  fmvi2Line({"S", "00000001", "2", "100.00", "5.00", "5.00", "5.102", "1", "IPI"}),
                  fmvi2Line({"S", "00000002", "1", "100.00", "10.00", "10.00", "5.405", "1", ""}),
                  fmvi2Line({"S", "00000002", "2", "100.00", "5.00", "5.00", "5.102", "1", "IPI"}),
              }));
    // Both items under the first record's XREF, each once.
    const std::string fmvi4 = mmqFile("FMVI4007.TXT");
    ASSERT_EQ(fmvi4.size(), 2u * 221 + 1);
    EXPECT_EQ(fmvi4.substr(0, 8) + fmvi4.substr(10, 2), "00000001X2");
    EXPECT_EQ(fmvi4.substr(221, 8) + fmvi4.substr(231, 2), "00000001X1");
}

TEST_F(InvoiceLines, AmountsRoundByTheirDecimalReadingAndTribstFollowsTheStoredAmount) {
    FiscalBooks b = sampleBooks();
    b.fiscal = {exitToBakery("000500", 2, "5102")};
    b.ipi = {};
    struct Amounts {
        const char* product;
        double quantity, price, rate, ipi;
    };
    const Amounts amounts[] = {
        {"A", 1.5, 0.95, 10, 0},      // 1.5 x 0.95 held as 1.4249999999999998
        {"B", 1, 1.225, 10, 0},       // 1.225
        {"C", 1, 1500.005, 10, 0},    // 1500.005 held as 1500.00499999999988
        {"D", 2.5, 10.06675, 10, 5},  // 25.166875
        {"E", 1, 251.66875, 10, 0},   // 25.166875 of ICMS
        {"F", 1, 0.01, 18, 0},        // 0.0018 of ICMS: stored 0.00, so TRIBST 3
    };
    b.exitItems.clear();
    for (const Amounts& a : amounts) {
        Item i = exitItem("000500", "5102", a.product);
        i.quantity = a.quantity, i.price = a.price, i.rate = a.rate, i.ipi = a.ipi;
        b.exitItems.push_back(i);
    }
    write(b);
    createExportTables();
    runInvoiceSteps();

    auto item = [](const char* m, const char* q, const char* p, const char* rate, const char* icms,
                   const char* base, const char* ipiBase, const char* ipi, const char* st) {
        return fmvi4Line({"00000001", m, q, p, "5102", rate, "1", "", "0.00", icms, "0.00", base,
                          ipiBase, ipi, st});
    };
    EXPECT_EQ(
        mmqFile("FMVI4007.TXT"),
        textFile({
            item("A", "1.500000", "0.950000", "10.00", "0.14", "1.43", "0.00", "0.00", "1"),
            item("B", "1.000000", "1.225000", "10.00", "0.12", "1.23", "0.00", "0.00", "1"),
            item("C", "1.000000", "1500.005000", "10.00", "150.00", "1500.01", "0.00", "0.00", "1"),
            item("D", "2.500000", "10.066750", "10.00", "2.52", "25.17", "25.17", "5.00", "1"),
            item("E", "1.000000", "251.668750", "10.00", "25.17", "251.67", "0.00", "0.00", "1"),
            item("F", "1.000000", "0.010000", "18.00", "0.00", "0.01", "0.00", "0.00", "3"),
        }));
}

TEST_F(InvoiceLines, AnAmountTooWideGoesToTheErrorDialogWhoseDefaultStoresAsterisks) {
    FiscalBooks b = sampleBooks();
    b.fiscal = {exitToBakery("000600", 2, "5102")};
    b.ipi = {};
    Item huge = exitItem("000600", "5102", "G");
    huge.quantity = 1000000, huge.price = 1000000, huge.rate = 18;
    b.exitItems = {huge};
    write(b);
    createExportTables();
    ui_.errorAnswers = {rt::Ui::ErrorChoice::Default, rt::Ui::ErrorChoice::Default};
    runInvoiceSteps();

    ASSERT_EQ(ui_.callsOf("error").size(), 2u);  // ICMSNORMAL, then BC_ICMS
    EXPECT_EQ(ui_.callsOf("error")[0].error.genCode, rt::gencode::kDataWidth);
    EXPECT_EQ(mmqFile("FMVI4007.TXT"),
              textFile({fmvi4Line({"00000001", "G", "1000000.000000", "1000000.000000", "5102",
                                   "18.00", "1", "", "0.00", std::string(11, '*'), "0.00",
                                   std::string(13, '*'), "0.00", "0.00", "3"})}));
}

TEST_F(InvoiceLines, RecordsWithoutAnInvoiceLineStayOutOfTheTextFiles) {
    write(sampleBooks());
    createExportTables();
    // The tax and item steps see the period's records without the invoices step having
    // numbered them (a record written meanwhile by another station looks the same).
    Context c = ctx();
    accounting::InvoiceReferences none;
    accounting::FMVI2(c, state_, none);
    accounting::FMVI4(c, state_, none);
    EXPECT_EQ(mmqFile("FMVI2007.TXT"), "");
    EXPECT_EQ(mmqFile("FMVI4007.TXT"), "");
    EXPECT_EQ(dbfread("print(len(dbfread.DBF(sys.argv[1])))", mmq() / "FMVI2007.DBF"), "6\n");
    EXPECT_EQ(dbfread("print(len(dbfread.DBF(sys.argv[1])))", mmq() / "FMVI4007.DBF"), "4\n");
}

}  // namespace
}  // namespace accounting_test

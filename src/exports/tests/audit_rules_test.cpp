// The audit export's rules as tables of cases: the least price, the quotation slots' names,
// the payment-terms text, the rounding of the stored values, and the item walks.
#include <gtest/gtest.h>

#include "audit_installation.h"
#include "exports/audit_step.h"
#include "exports/item_walk.h"
#include "exports/menor.h"
#include "exports/payment_terms.h"
#include "exports/quotation_slots.h"
#include "support/audit_sources.h"

namespace audit_test {
namespace {

namespace src = testing_support::audit_sources;
using S = std::string;

// A price that remembers which argument it was, to tell equal values apart.
struct Price {
    double value;
    char name;
    bool operator<(const Price& o) const { return value < o.value; }
};

TEST(Menor, KeepsTheEarliestOfTheLeastValues) {
    struct Case {
        double a, b, c, d;
        char least;
    };
    const Case cases[] = {
        {12.50, 0, 11.00, 11.00, 'b'},  // a zero price takes part like any other
        {3, 2, 2, 4, 'b'},              // equal values: the earlier stays
        {5, 5, 5, 5, 'a'},
        {4, 3, 2, 1, 'd'},
        {10.004, 12.5, 11, 10.01, 'a'},
        {1, -2, 3, -2, 'b'},  // negative prices too
        {7, 7, 6.99, 6.99, 'c'},
    };
    for (const Case& c : cases) {
        const Price least =
            exports::MENOR(Price{c.a, 'a'}, Price{c.b, 'b'}, Price{c.c, 'c'}, Price{c.d, 'd'});
        EXPECT_EQ(least.name, c.least) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
    EXPECT_EQ(exports::MENOR(3.0, 1.5, 2.0, 1.5), 1.5);
}

TEST(QuotationSlots, TheTenthSlotEndsInZero) {
    struct Case {
        int slot;
        const char* code;
        const char* firstPrice;
        const char* lastPrice;
    };
    const Case cases[] = {{1, "CODPRO1", "PRECO11", "PRECO14"},
                          {2, "CODPRO2", "PRECO21", "PRECO24"},
                          {9, "CODPRO9", "PRECO91", "PRECO94"},
                          {10, "CODPRO0", "PRECO01", "PRECO04"}};
    for (const Case& c : cases) {
        EXPECT_EQ(exports::slotField("CODPRO", c.slot), c.code);
        EXPECT_EQ(exports::slotPriceField(c.slot, 1), c.firstPrice);
        EXPECT_EQ(exports::slotPriceField(c.slot, 4), c.lastPrice);
    }
    EXPECT_EQ(exports::slotField("PEDIDOOK", 10), "PEDIDOOK0");
    EXPECT_EQ(exports::slotField("PERCICMS", 10), "PERCICMS0");  // ten characters
}

// A terms table with the given records, open as the outgoing-invoice step leaves it.
struct TermsTable {
    AuditInstallation in;
    dbf::Table* table = nullptr;
    TermsTable(const std::vector<dbf::FieldDef>& fields, const std::vector<Rec>& records) {
        in.writeTable(".\\BIL\\CADPRA", fields, records, {{"CODIGO", {"CODIGO"}}});
        Context c = in.ctx();
        table = c.db.use(".\\BIL\\CADPRA.DBF", "CADPRA");
        table->clearIndexes();
        table->addIndex(".\\BIL\\CADPRA.CDX");
    }
};

Rec terms(const std::string& code, std::vector<double> days, bool deleted = false) {
    Rec r{{{"CODIGO", code}}, deleted};
    for (size_t i = 0; i < days.size(); ++i)
        r.fields.push_back({"PRAZO" + std::to_string(i + 1), days[i]});
    return r;
}

TEST(Prazo, EveryTermKeepsItsSlot) {
    std::vector<double> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(100 + i);
    TermsTable t(src::kTerms,
                 {terms("001", {30, 60, 90}), terms("002", {0, 0, 0}), terms("003", {0, 30, 60}),
                  terms("004", {30, 0, 60}), terms("005", {30, -5, 60}), terms("006", twelve),
                  terms("007", {30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60}), terms("008", {15}),
                  terms("009", {1, 2}, true)});
    struct Case {
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"001", "30/60/90"},
        {"002", ""},
        {"003", "/30/60"},
        {"004", "30//60"},
        {"005", "30//60"},  // a negative term counts as 0
        {"006", "100/101/102/103/104/105/106/107/108/109/110/111"},
        {"007", "30///////////60"},  // ten empty slots between
        {"008", "15"},
        {"009", ""},  // deleted
        {"010", ""},  // not in the table
    };
    for (const Case& c : cases) EXPECT_EQ(exports::PRAZO(*t.table, S(c.code)), c.text) << c.code;
    EXPECT_EQ(exports::PRAZO(*t.table, S("006")).size(), 47u);
}

TEST(Prazo, TermsWithDecimalsKeepTheirFieldsDecimals) {
    std::vector<dbf::FieldDef> fields = {{"CODIGO", 'C', 3, 0}};
    for (int i = 1; i <= 12; ++i) fields.push_back({"PRAZO" + std::to_string(i), 'N', 5, 1});
    TermsTable t(fields, {terms("001", {30, 45.5, 0, 60})});
    EXPECT_EQ(exports::PRAZO(*t.table, S("001")), "30.0/45.5//60.0");
}

// One slot of a quotation: its least price, quantity and rates.
struct Quoted {
    double price, quantity, ipi, icms;
};

// Quotations of one slot each (the least price at another price number each time), run
// through the export: the rows of CADCOT, each field without its leading blanks.
std::vector<std::vector<std::string>> quotationRows(const std::vector<Quoted>& slots) {
    AuditInstallation in;
    std::vector<Rec> quotations;
    int number = 0;
    for (const Quoted& q : slots) {
        Rec r{{{"NUMERO", double(++number)},
               {"DATA", day(1, 6, 2008)},
               {"CODPRO1", S("P1")},
               {"QUANT1", q.quantity},
               {"PERCIPI1", q.ipi},
               {"PERCICMS1", q.icms}}};
        for (int p = 1; p <= 4; ++p) r.fields.push_back({"PRECO1" + std::to_string(p), 1000.0});
        r.fields.push_back({"PRECO1" + std::to_string(1 + number % 4), q.price});
        quotations.push_back(r);
    }
    in.writeTable(".\\STK\\CADCOT", src::quotationFields(), quotations, {{"NUMERO", {"NUMERO"}}});
    in.writeTable(".\\STK\\CADPRO", src::kItems, {},
                  {{"CODIGO", {"CODIGO"}}, {"DESCRICAO", {"DESCRICAO"}}});
    in.writeTable(".\\APY\\CADFOR", src::kSuppliers, {},
                  {{"CODIGO", {"CODIGO"}}, {"NOME", {"NOME"}}});
    in.run(day(1, 1, 2008), day(31, 12, 2008));
    auto rows = in.rows("CADCOT");
    for (auto& row : rows)
        for (std::string& field : row) field.erase(0, field.find_first_not_of(' '));
    return rows;
}

// Quotations of one slot each, run through the export: what the stored fields hold.
TEST(AuditRounding, StoredValuesAreTheDecimalReadingRoundedHalfAwayFromZero) {
    struct Case {
        double price, quantity, ipi;
        const char *preunit, *quant, *valtotal, *valipi;
    };
    const Case cases[] = {
        {10.004, 3, 0, "10.00", "3", "30.00", "0.00"},  // from the stored price: not 30.01
        {1.005, 1, 0, "1.01", "1", "1.01", "0.00"},     // 1.005 is 1.00499... in binary
        {2.675, 1, 0, "2.68", "1", "2.68", "0.00"},
        {0.125, 2, 0, "0.13", "2", "0.26", "0.00"},
        {-1.005, 1, 0, "-1.01", "1", "-1.01", "0.00"},  // away from zero below it too
        {7.125, 1.25, 5, "7.13", "1", "8.91", "0.45"},  // the quantity with its decimals
        {4, 2.5, 0, "4.00", "3", "10.00", "0.00"},
        {4, -2.5, 0, "4.00", "-3", "-10.00", "0.00"},
        {4, 0.49, 0, "4.00", "0", "1.96", "0.00"},
        {3.33, 3, 15, "3.33", "3", "9.99", "1.50"},  // 9.99 x 15 / 100 = 1.4985
        {0.005, 1, 0, "0.01", "1", "0.01", "0.00"},
    };
    std::vector<Quoted> slots;
    for (const Case& c : cases) slots.push_back({c.price, c.quantity, c.ipi, 0});
    const auto rows = quotationRows(slots);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].price);
        EXPECT_EQ(rows[i][8], cases[i].preunit);
        EXPECT_EQ(rows[i][4], cases[i].quant);
        EXPECT_EQ(rows[i][13], cases[i].valtotal);
        EXPECT_EQ(rows[i][11], cases[i].valipi);
    }
}

// Quotation amounts whose exact value ends in half a cent (P x Q, then x rate / 100), which
// binary arithmetic holds just below it (18.06 x 35 x 5 / 100 as 31.604999999999997): each is
// stored as the exact decimal rounded half away from zero.
TEST(AuditRounding, QuotationAmountsEndingInHalfACentRoundAwayFromZero) {
    struct Case {
        double price, quantity, ipi, icms;
        const char *valtotal, *valipi, *valicms;
    };
    const Case cases[] = {
        {18.06, 35, 5, 5, "632.10", "31.61", "31.61"},
        {3, 1.005, 0, 0, "3.02", "0.00", "0.00"},
        {5, 0.285, 0, 0, "1.43", "0.00", "0.00"},
        {4.1, 1, 45, 15, "4.10", "1.85", "0.62"},  // 1.845 and 0.615
        {-18.06, 35, 5, 5, "-632.10", "-31.61", "-31.61"},
        {-3, 1.005, 0, 0, "-3.02", "0.00", "0.00"},
        {5, -0.285, 0, 0, "-1.43", "0.00", "0.00"},
        {-4.1, 1, 45, 15, "-4.10", "-1.85", "-0.62"},
    };
    std::vector<Quoted> slots;
    for (const Case& c : cases) slots.push_back({c.price, c.quantity, c.ipi, c.icms});
    const auto rows = quotationRows(slots);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].price) + " x " + std::to_string(cases[i].quantity));
        EXPECT_EQ(rows[i][13], cases[i].valtotal);
        EXPECT_EQ(rows[i][11], cases[i].valipi);
        EXPECT_EQ(rows[i][12], cases[i].valicms);
    }
}

// The items' totals of both invoice tables: the outgoing item's quantity x price, and the
// incoming invoice's sum of price x received quantity, from items whose products end in half a
// cent.
TEST(AuditRounding, InvoiceItemTotalsEndingInHalfACentRoundAwayFromZero) {
    struct Case {
        double quantity, price;
        const char* total;
    };
    const Case cases[] = {
        {3, 1.005, "3.02"}, {5, 0.285, "1.43"}, {0.15, 4.1, "0.62"}, {3, -1.005, "-3.02"}};
    AuditInstallation in;
    std::vector<Rec> invoices, invoiceItems, orders, orderItems;
    int number = 0;
    for (const Case& c : cases) {
        const S num = "00000" + std::to_string(++number);
        invoices.push_back({{{"NUMERO", num}, {"SERIE", S("1")}, {"DATEMI", day(2, 3, 2008)}}});
        invoiceItems.push_back({{{"NUMERO", num},
                                 {"SERIE", S("1")},
                                 {"CODPRO", S("P1")},
                                 {"QUANT", c.quantity},
                                 {"PRECO", c.price}}});
        orders.push_back({{{"NUMERO", num}, {"DATEMI", day(2, 3, 2008)}, {"NUM_NF", num}}});
        orderItems.push_back({{{"NUMERO", num},
                               {"CODPRO", S("P1")},
                               {"QUANT", c.quantity},
                               {"PRECO", c.price},
                               {"QTDBAI", c.quantity}}});
    }
    // The received quantity must be above zero: the negative product comes from the price.
    in.writeTable(".\\BIL\\CADNF1", src::kInvoices, invoices, {{"NUMERO", {"NUMERO", "SERIE"}}});
    in.writeTable(".\\BIL\\CADNF2", src::kInvoiceItems, invoiceItems,
                  {{"NUMERO", {"NUMERO", "SERIE", "CODPRO"}}});
    in.writeTable(".\\STK\\CADPF1", src::kOrders, orders, {{"NUMERO", {"NUMERO"}}});
    in.writeTable(".\\STK\\CADPF2", src::kOrderItems, orderItems,
                  {{"NUMERO", {"NUMERO", "CODPRO"}}});
    in.writeTable(".\\BIL\\CADPRA", src::kTerms, {}, {{"CODIGO", {"CODIGO"}}});
    in.writeTable(".\\BIL\\CADSER", src::kSeries, {}, {{"CODIGO", {"CODIGO"}}});
    in.writeTable(".\\ARC\\CADCLI", src::kClients, {},
                  {{"CODIGO", {"CODIGO"}}, {"NOME", {"NOME"}}});
    in.writeTable(".\\STK\\CADPRO", src::kItems, {},
                  {{"CODIGO", {"CODIGO"}}, {"DESCRICAO", {"DESCRICAO"}}});
    in.writeTable(".\\APY\\CADFOR", src::kSuppliers, {},
                  {{"CODIGO", {"CODIGO"}}, {"NOME", {"NOME"}}});
    in.run(day(1, 1, 2008), day(31, 12, 2008));

    const auto outgoing = in.rows("CADNFS"), incoming = in.rows("CADNFE");
    ASSERT_EQ(outgoing.size(), std::size(cases));
    ASSERT_EQ(incoming.size(), std::size(cases));
    auto trimmed = [](std::string s) { return s.erase(0, s.find_first_not_of(' ')); };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].total);
        EXPECT_EQ(trimmed(outgoing[i][13]), cases[i].total);
        EXPECT_EQ(trimmed(incoming[i][13]), cases[i].total);
    }
}

// The items that one header's walk reaches, by their item codes.
std::vector<std::string> walked(AuditInstallation& in, dbf::Table& items,
                                const exports::ItemWalk& walk, const dbf::KeyValue& key) {
    std::vector<std::string> codes;
    walk.forEach(key, [&] {
        std::string code(items.view("CODPRO"));
        codes.push_back(code.substr(0, code.find(' ')));
    });
    return codes;
}

TEST(ItemWalk, TakesTheItemsWhoseKeyEqualsTheHeadersExactly) {
    AuditInstallation in;
    in.writeTable(".\\BIL\\CADNF2", src::kInvoiceItems,
                  {{{{"NUMERO", S("001000")}, {"SERIE", S("2")}, {"CODPRO", S("P4")}}},
                   {{{"NUMERO", S("001000")}, {"SERIE", S("1")}, {"CODPRO", S("P2")}}},
                   {{{"NUMERO", S("001000")}, {"SERIE", S("10")}, {"CODPRO", S("P3")}}},
                   {{{"NUMERO", S("000999")}, {"SERIE", S("1")}, {"CODPRO", S("P5")}}},
                   {{{"NUMERO", S("001000")}, {"SERIE", S("1")}, {"CODPRO", S("P1")}}},
                   {{{"NUMERO", S("001000")}, {"SERIE", S("1")}, {"CODPRO", S("P0")}}, true},
                   {{{"NUMERO", S("009000")}, {"SERIE", S("1")}, {"CODPRO", S("P9")}}}},
                  {{"NUMERO", {"NUMERO", "SERIE", "CODPRO"}}});
    Context c = in.ctx();
    dbf::Table* items = c.db.use(".\\BIL\\CADNF2.DBF");
    items->clearIndexes();
    items->addIndex(".\\BIL\\CADNF2.CDX");
    exports::AuditStep step(c, {});
    const exports::ItemWalk walk(step, *items, [](const dbf::Table& t) {
        return dbf::KeyValue(S(t.view("NUMERO")) + S(t.view("SERIE")));
    });
    struct Case {
        const char* key;  // number and series at their full widths
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"0010001  ", {"P1", "P2"}},  // the deleted item left out
        {"00100010 ", {"P3"}},
        {"0010002  ", {"P4"}},
        {"0010003  ", {}},
        {"0009991  ", {"P5"}},
        {"0090001  ", {"P9"}},  // the last items: the walk stops at the end
        {"         ", {}},      // a blank number
        {"0100001  ", {}},      // past every item
        {"001000", {}},         // a shorter key finds items but equals none of them
    };
    for (const Case& c : cases) EXPECT_EQ(walked(in, *items, walk, S(c.key)), c.items) << c.key;
}

TEST(ItemWalk, NumberKeysCompareAsNumbers) {
    AuditInstallation in;
    const std::vector<dbf::FieldDef> fields = {{"NUMERO", 'N', 6, 0}, {"CODPRO", 'C', 10, 0}};
    in.writeTable(".\\STK\\CADPF2", fields,
                  {{{{"NUMERO", 7.0}, {"CODPRO", S("B")}}},
                   {{{"NUMERO", 70.0}, {"CODPRO", S("C")}}},
                   {{{"NUMERO", 7.0}, {"CODPRO", S("A")}}}},
                  {{"NUMERO", {"NUMERO"}}});
    Context c = in.ctx();
    dbf::Table* items = c.db.use(".\\STK\\CADPF2.DBF");
    items->clearIndexes();
    items->addIndex(".\\STK\\CADPF2.CDX");
    exports::AuditStep step(c, {});
    const exports::ItemWalk walk(
        step, *items, [](const dbf::Table& t) { return dbf::KeyValue(t.num("NUMERO")); });
    EXPECT_EQ(walked(in, *items, walk, 7.0), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(walked(in, *items, walk, 70.0), (std::vector<std::string>{"C"}));
    EXPECT_EQ(walked(in, *items, walk, 8.0), std::vector<std::string>{});
}

}  // namespace
}  // namespace audit_test

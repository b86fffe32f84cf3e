#pragma once
// A small stock module in .\STK made with the engine: the product register and the movement
// items, headers and types, whose compound index files are composed byte by byte with their
// tags created out of alphabetical order (order 2 of movim2.cdx is "APRODUTO", listed first in
// the tag directory; order 1 of movim1.cdx and tipmov.cdx is a "Z..." tag). Physical order,
// code order and description order of the products all differ. The movements are dated around
// the month of March 2024.
#include <set>

#include "export_installation.h"
#include "support/cdx_composer.h"

namespace accounting_test {

inline rt::Date day(int y, int m, int d) {
    return rt::Date::fromYmd(y, m, d);
}

struct Product {
    std::string codigo, descricao, descrica2, unidade;
    double percicms = 0, percipi = 0;
    std::string codncm, codbarra, codgru;
    double ultcusto = 0;
    bool deleted = false;
};

struct StockItem {  // MOVIM2
    std::string codigo;
    double sequen = 0, quant = 0;
    bool deleted = false;
};

struct Header {
    double sequen = 0;
    rt::Date datmov;
    std::string tipmov;
    bool deleted = false;
};

struct MovementType {
    std::string codigo, tipomov, descricao;
    bool deleted = false;
};

// The stock module over any installation fixture (the export's own, or one with the fiscal
// books as well).
template <class Base>
class WithStockModule : public Base {
  protected:
    int productCodeWidth = 14;
    int itemCodeWidth = 14;

    // Entries and exits, each type once, and a type that is neither, one deleted.
    std::vector<MovementType> types = {
        {"02", "S", "VENDA"},         {"01", "E", "COMPRA"},
        {"03", "T", "TRANSFERENCIA"}, {"04", "E", "ENTRADA CANCELADA", true},
        {"05", "E ", "DEVOLUCAO"},
    };
    // Headers by sequence number: dates around the bound of an export starting in March 2024.
    std::vector<Header> headers = {
        {3, day(2024, 2, 29), "01"},        // last day of the month before: counts
        {1, day(2024, 3, 1), "01"},         // first day of the month: does not
        {2, day(2024, 3, 10), "02"},        // later in the month: does not
        {4, rt::Date(), "02"},              // empty date: counts
        {5, day(2023, 12, 31), "03"},       // type neither E nor S
        {6, day(2024, 1, 10), "04"},        // deleted type
        {7, day(2024, 1, 10), "02", true},  // deleted header
        {8, day(2024, 1, 5), "09"},         // type missing
        {9, day(2024, 2, 1), "02"},
        {10, day(2024, 2, 1), "01"},
        {11, day(2024, 2, 2), "05"},  // type code "E" followed by a blank
    };
    std::vector<Product> products;
    std::vector<StockItem> items;

    void makeStock() {
        fs::create_directories(this->install_ / "STK");
        const int w = productCodeWidth;
        std::vector<Rec> recs;
        for (const Product& p : products)
            recs.push_back({{{"CODIGO", p.codigo},
                             {"DESCRICAO", p.descricao},
                             {"DESCRICA2", p.descrica2},
                             {"UNIDADE", p.unidade},
                             {"PERCICMS", p.percicms},
                             {"PERCIPI", p.percipi},
                             {"CODNCM", p.codncm},
                             {"CODBARRA", p.codbarra},
                             {"CODGRU", p.codgru},
                             {"ULTCUSTO", p.ultcusto},
                             {"PRECO", 99.0}},
                            p.deleted});
        this->makeTable(".\\STK\\CADPRO.DBF",
                        {{"CODIGO", 'C', w, 0},
                         {"DESCRICAO", 'C', 40, 0},
                         {"DESCRICA2", 'C', 30, 0},
                         {"UNIDADE", 'C', 3, 0},
                         {"PERCICMS", 'N', 7, 2},
                         {"PERCIPI", 'N', 8, 3},
                         {"CODNCM", 'C', 10, 0},
                         {"CODBARRA", 'C', 14, 0},
                         {"CODGRU", 'C', 2, 0},
                         {"PRECO", 'N', 12, 2},
                         {"ULTCUSTO", 'N', 14, 4}},
                        recs);
        // The register's own index, by description: its products must still go out in
        // record order.
        testing_support::ComposedTag byName{"DESCRICAO", "LEFT(DESCRICAO,10)", 10, {}};
        for (size_t i = 0; i < products.size(); ++i)
            byName.entries.emplace_back(products[i].descricao.substr(0, 10), uint32_t(i + 1));
        testing_support::writeCdx((this->install_ / "STK" / "CADPRO.CDX").string(), {byName});

        recs.clear();
        for (const StockItem& it : items)
            recs.push_back(
                {{{"CODIGO", it.codigo}, {"SEQUEN", it.sequen}, {"QUANT", it.quant}}, it.deleted});
        this->makeTable(".\\STK\\MOVIM2.DBF",
                  {{"SEQUEN", 'N', 7, 0}, {"CODIGO", 'C', itemCodeWidth, 0}, {"QUANT", 'N', 12, 3}},
                  recs);
        testing_support::ComposedTag bySequence{"ZSEQUEN", "SEQUEN", 8, {}, 'N'};
        testing_support::ComposedTag byProduct{"APRODUTO", "CODIGO", itemCodeWidth, {}};
        for (size_t i = 0; i < items.size(); ++i) {
            bySequence.entries.emplace_back(testing_support::numericKey(items[i].sequen),
                                            uint32_t(i + 1));
            byProduct.entries.emplace_back(items[i].codigo, uint32_t(i + 1));
        }
        testing_support::writeCdx((this->install_ / "STK" / "movim2.cdx").string(),
                                  {bySequence, byProduct});

        recs.clear();
        for (const Header& h : headers)
            recs.push_back(
                {{{"SEQUEN", h.sequen}, {"DATMOV", h.datmov}, {"TIPMOV", h.tipmov}}, h.deleted});
        this->makeTable(".\\STK\\MOVIM1.DBF",
                  {{"TIPMOV", 'C', 2, 0}, {"DATMOV", 'D', 8, 0}, {"SEQUEN", 'N', 7, 0}}, recs);
        testing_support::ComposedTag headerBySequence{"ZSEQUEN", "SEQUEN", 8, {}, 'N'};
        testing_support::ComposedTag headerByDate{"ADATMOV", "DTOS(DATMOV)", 8, {}};
        for (size_t i = 0; i < headers.size(); ++i) {
            headerBySequence.entries.emplace_back(testing_support::numericKey(headers[i].sequen),
                                                  uint32_t(i + 1));
            headerByDate.entries.emplace_back(headers[i].datmov.dtos(), uint32_t(i + 1));
        }
        testing_support::writeCdx((this->install_ / "STK" / "MOVIM1.CDX").string(),
                                  {headerBySequence, headerByDate});

        recs.clear();
        for (const MovementType& t : types)
            recs.push_back(
                {{{"CODIGO", t.codigo}, {"TIPOMOV", t.tipomov}, {"DESCRICAO", t.descricao}},
                 t.deleted});
        this->makeTable(".\\STK\\TIPMOV.DBF",
                  {{"DESCRICAO", 'C', 20, 0}, {"CODIGO", 'C', 2, 0}, {"TIPOMOV", 'C', 2, 0}}, recs);
        testing_support::ComposedTag typeByCode{"ZCODIGO", "CODIGO", 2, {}};
        testing_support::ComposedTag typeByName{"ADESCRICAO", "LEFT(DESCRICAO,12)", 12, {}};
        for (size_t i = 0; i < types.size(); ++i) {
            typeByCode.entries.emplace_back(types[i].codigo, uint32_t(i + 1));
            typeByName.entries.emplace_back(types[i].descricao.substr(0, 12), uint32_t(i + 1));
        }
        testing_support::writeCdx((this->install_ / "STK" / "Tipmov.cdx").string(),
                                  {typeByCode, typeByName});
    }
};

using StockInstallation = WithStockModule<ExportInstallation>;

}  // namespace accounting_test

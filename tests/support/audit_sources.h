#pragma once
// Module tables as the payables, receivables, stock and invoicing programs keep them, with the
// fields the audit export reads (and a few it does not), for the tests' and the benchmark's
// installations. The widths are the fixtures' choice: some wider than the export's fields, so
// that cutting shows.
#include <string>
#include <vector>

#include "platform/dbf/field_def.h"

namespace testing_support::audit_sources {

using Fields = std::vector<dbf::FieldDef>;

inline const Fields kSuppliers = {
    // .\APY\CADFOR
    {"CODIGO", 'C', 5, 0},  {"NOME", 'C', 45, 0},     {"FANTASIA", 'C', 30, 0},
    {"CGC", 'C', 14, 0},    {"BANCO", 'C', 15, 0},    {"AGENCIA", 'C', 10, 0},
    {"CONTA", 'C', 15, 0},  {"ENDERECO", 'C', 40, 0}, {"BAIRRO", 'C', 20, 0},
    {"CIDADE", 'C', 20, 0}, {"ESTADO", 'C', 2, 0},    {"CEP", 'C', 8, 0},
    {"FONE", 'C', 15, 0},   {"FAX", 'C', 15, 0},      {"INSC", 'C', 18, 0},
};

inline const Fields kClients = {
    // .\ARC\CADCLI
    {"CODIGO", 'C', 5, 0},  {"NOME", 'C', 40, 0},   {"FANTASIA", 'C', 30, 0},
    {"CGC", 'C', 14, 0},    {"DATACAD", 'D', 8, 0}, {"ENDERECO", 'C', 40, 0},
    {"BAIRRO", 'C', 20, 0}, {"CIDADE", 'C', 20, 0}, {"ESTADO", 'C', 2, 0},
    {"CEP", 'C', 8, 0},     {"DDDFONE", 'C', 4, 0}, {"FONE", 'C', 12, 0},
    {"DDDFAX", 'C', 4, 0},  {"FAX", 'C', 12, 0},    {"BLOQUEIO", 'C', 1, 0},
};

inline const Fields kItems = {
    // .\STK\CADPRO
    {"CODIGO", 'C', 10, 0}, {"DESCRICAO", 'C', 40, 0}, {"CODFOR", 'C', 5, 0},
    {"CODGRU", 'C', 3, 0},  {"UNIDADE", 'C', 3, 0},    {"ESTOQUE", 'N', 12, 3},
};

inline const Fields kGroups = {
    // .\STK\CADGRU
    {"CODIGO", 'C', 3, 0},
    {"DESCRICAO", 'C', 40, 0},
};

// .\STK\CADCOT: the header, then ten slots of twelve fields.
inline Fields quotationFields() {
    Fields f = {{"NUMERO", 'N', 6, 0},
                {"DATA", 'D', 8, 0},
                {"CONDPAG", 'C', 30, 0},
                {"TRANSPOR", 'C', 3, 0}};
    for (int k = 1; k <= 10; ++k) {
        const std::string s = std::to_string(k % 10);
        for (const dbf::FieldDef& d : Fields{{"CODPRO", 'C', 10, 0},
                                             {"NOMEPRO", 'C', 40, 0},
                                             {"QUANT", 'N', 10, 3},
                                             {"UNIDADE", 'C', 3, 0},
                                             {"CODFOR", 'C', 5, 0},
                                             {"PERCIPI", 'N', 5, 2},
                                             {"PERCICMS", 'N', 5, 2},
                                             {"PEDIDOOK", 'L', 1, 0}})
            f.push_back({d.name + s, d.type, d.length, d.decimals});
        for (int p = 1; p <= 4; ++p) f.push_back({"PRECO" + s + std::to_string(p), 'N', 12, 3});
    }
    return f;
}

inline const Fields kOrders = {
    // .\STK\CADPF1
    {"NUMERO", 'C', 6, 0}, {"DATEMI", 'D', 8, 0},  {"CODFOR", 'C', 5, 0},  {"CONDPAG", 'C', 30, 0},
    {"DATENT", 'D', 8, 0}, {"BAIXADO", 'L', 1, 0}, {"CIF_FOB", 'C', 3, 0}, {"VALFRE", 'N', 12, 2},
    {"NUM_NF", 'C', 6, 0}, {"SER_NF", 'C', 3, 0},  {"CODCFO", 'C', 4, 0},
};

inline const Fields kOrderItems = {
    // .\STK\CADPF2
    {"NUMERO", 'C', 6, 0}, {"CODPRO", 'C', 10, 0}, {"QUANT", 'N', 10, 3},
    {"PRECO", 'N', 12, 3}, {"QTDBAI", 'N', 10, 3},
};

inline const Fields kTerms = [] {  // .\BIL\CADPRA
    Fields f = {{"CODIGO", 'C', 3, 0}, {"DESCRICAO", 'C', 20, 0}};
    for (int i = 1; i <= 12; ++i) f.push_back({"PRAZO" + std::to_string(i), 'N', 3, 0});
    return f;
}();

inline const Fields kSeries = {
    // .\BIL\CADSER
    {"CODIGO", 'C', 3, 0},
    {"DESCRICAO", 'C', 20, 0},
};

inline const Fields kInvoices = {
    // .\BIL\CADNF1
    {"NUMERO", 'C', 6, 0}, {"SERIE", 'C', 3, 0},  {"CODCLI", 'C', 5, 0},
    {"DATEMI", 'D', 8, 0}, {"DATVEN", 'D', 8, 0}, {"CODPRA", 'C', 3, 0},
};

inline const Fields kInvoiceItems = {
    // .\BIL\CADNF2
    {"NUMERO", 'C', 6, 0}, {"SERIE", 'C', 3, 0},  {"CODPRO", 'C', 10, 0},
    {"QUANT", 'N', 10, 3}, {"PRECO", 'N', 12, 3},
};

inline const Fields kReceivables = {
    // .\ARC\CADTTR
    {"CODCLI", 'C', 5, 0},   {"TIPDOC", 'C', 2, 0},   {"NUMTIT", 'C', 10, 0},
    {"DATEMI", 'D', 8, 0},   {"DATVEN", 'D', 8, 0},   {"DATBAI", 'D', 8, 0},
    {"VALOR", 'N', 12, 2},   {"VALPAGO", 'N', 12, 2}, {"SALDO", 'N', 12, 2},
    {"VALJURO", 'N', 10, 2}, {"VALDESC", 'N', 10, 2},
};

inline const Fields kPayables = {
    // .\APY\CADTTP
    {"TIPDOC", 'C', 2, 0}, {"NUMTIT", 'C', 10, 0},  {"CODFOR", 'C', 5, 0},
    {"NUMFAT", 'C', 6, 0}, {"DATEMI", 'D', 8, 0},   {"DATVEN", 'D', 8, 0},
    {"DATBAI", 'D', 8, 0}, {"VALOR", 'N', 12, 2},   {"VALPAGO", 'N', 12, 2},
    {"SALDO", 'N', 12, 2}, {"VALJURO", 'N', 10, 2}, {"VALDESC", 'N', 10, 2},
};

inline const Fields kDocumentTypes = {
    // .\ARC\CADDOC and .\APY\CADDOC
    {"TIPDOC", 'C', 2, 0},
    {"DESCRICAO", 'C', 25, 0},
};

}  // namespace testing_support::audit_sources

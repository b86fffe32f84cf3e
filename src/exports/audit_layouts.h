#pragma once
// The audit export's folder C:\KORVALIS: the eleven table layouts (their field names belong to
// the audit firm), the description file LEIAME.TXT and the steps' notice texts.
// docs/formats/audit_export.md describes them.
#include <array>
#include <string_view>
#include <vector>

#include "platform/dbf/field_def.h"

namespace exports::audit {

inline constexpr std::string_view kFolder = "C:\\KORVALIS";
inline constexpr std::string_view kFolderError = "Não foi possível criar a pasta C:\\KORVALIS.";
inline constexpr std::string_view kFolderErrorTitle = "Atenção";
inline constexpr std::string_view kNoticeTitle = "Aguarde...";

// LEIAME.TXT: these lines, each ended by CR LF, no end-of-file byte; 425 bytes.
inline constexpr std::array<std::string_view, 14> kLeiameLines = {
    "DESCRICAO DOS ARQUIVOS GERADOS",
    "------------------------------",
    "",
    "CADFOR.DBF = FORNECEDORES",
    "CADCLI.DBF = CLIENTES",
    "CADITE.DBF = ITENS DE ESTOQUE",
    "CADCOT.DBF = COTACOES",
    "CADPED.DBF = PEDIDOS DE COMPRAS",
    "CADNFE.DBF = NOTAS DE ENTRADA",
    "CADNFS.DBF = NOTAS DE SAIDA",
    "CADTR1.DBF = TITULOS A RECEBER VENCIDOS E A VENCER",
    "CADTR2.DBF = TITULOS RECEBIDOS",
    "CADTP1.DBF = TITULOS A PAGAR VENCIDOS E A VENCER",
    "CADTP2.DBF = TITULOS PAGOS",
};

// Step 1, suppliers: record length 262.
inline const std::vector<dbf::FieldDef> kCadfor = {
    {"CODIGO", 'C', 5, 0},  {"RAZAO", 'C', 40, 0},    {"FANTASIA", 'C', 30, 0},
    {"CNPJ", 'C', 14, 0},   {"BANCO", 'C', 15, 0},    {"AGENCIA", 'C', 15, 0},
    {"CONTA", 'C', 15, 0},  {"ENDERECO", 'C', 40, 0}, {"BAIRRO", 'C', 20, 0},
    {"CIDADE", 'C', 20, 0}, {"ESTADO", 'C', 2, 0},    {"CEP", 'C', 8, 0},
    {"FONE", 'C', 15, 0},   {"FAX", 'C', 15, 0},      {"STATUS", 'C', 7, 0},
};

// Step 2, clients: record length 225.
inline const std::vector<dbf::FieldDef> kCadcli = {
    {"CODIGO", 'C', 5, 0},  {"RAZAO", 'C', 40, 0},  {"FANTASIA", 'C', 30, 0},
    {"CNPJ", 'C', 14, 0},   {"DATACAD", 'D', 8, 0}, {"ENDERECO", 'C', 40, 0},
    {"BAIRRO", 'C', 20, 0}, {"CIDADE", 'C', 20, 0}, {"ESTADO", 'C', 2, 0},
    {"CEP", 'C', 8, 0},     {"FONE", 'C', 15, 0},   {"FAX", 'C', 15, 0},
    {"STATUS", 'C', 7, 0},
};

// Step 3, stock items: record length 198.
inline const std::vector<dbf::FieldDef> kCadite = {
    {"CODIGO", 'C', 10, 0}, {"DESCRICAO", 'C', 40, 0}, {"ESPECIF", 'C', 40, 0},
    {"FORNEC", 'C', 50, 0}, {"GRUPO", 'C', 40, 0},     {"UNIDADE", 'C', 10, 0},
    {"STATUS", 'C', 7, 0},
};

// Step 4, quotation items: record length 252.
inline const std::vector<dbf::FieldDef> kCadcot = {
    {"NUMCOTA", 'N', 9, 0},   {"DATACOTA", 'D', 8, 0},  {"CODMAT", 'C', 10, 0},
    {"DESCMAT", 'C', 40, 0},  {"QUANT", 'N', 10, 0},    {"UNIDADE", 'C', 10, 0},
    {"CODFOR", 'C', 5, 0},    {"DESCFOR", 'C', 40, 0},  {"PREUNIT", 'N', 12, 2},
    {"CONDPAG", 'C', 30, 0},  {"TIPOFRETE", 'C', 3, 0}, {"VALIPI", 'N', 12, 2},
    {"VALICMS", 'N', 12, 2},  {"VALTOTAL", 'N', 12, 2}, {"STATUS", 'C', 8, 0},
    {"ITEMCOTA", 'C', 10, 0}, {"NUMPED", 'C', 10, 0},   {"ITEMPED", 'C', 10, 0},
};

// Step 5, purchase-order items: record length 151.
inline const std::vector<dbf::FieldDef> kCadped = {
    {"NUMPED", 'C', 6, 0},     {"DATAPED", 'D', 8, 0},   {"CODFOR", 'C', 5, 0},
    {"CONDPAG", 'C', 30, 0},   {"DATAPAG", 'D', 8, 0},   {"CODITEM", 'C', 10, 0},
    {"QUANT", 'N', 10, 0},     {"UNIDADE", 'C', 10, 0},  {"DATAENT", 'D', 8, 0},
    {"PREUNIT", 'N', 12, 2},   {"STATUS", 'C', 8, 0},    {"IDUSUARIO", 'C', 10, 0},
    {"IDAPROVAD", 'C', 10, 0}, {"TIPOFRETE", 'C', 3, 0}, {"VALFRETE", 'N', 12, 2},
};

// Step 6, incoming-invoice items: record length 108.
inline const std::vector<dbf::FieldDef> kCadnfe = {
    {"NUMNOTA", 'C', 6, 0},   {"FILIAL", 'C', 10, 0},    {"CODFOR", 'C', 5, 0},
    {"SERNOTA", 'C', 3, 0},   {"DATAEMI", 'D', 8, 0},    {"DATAREG", 'D', 8, 0},
    {"CFOP", 'C', 4, 0},      {"NUMPED", 'C', 6, 0},     {"CODITEM", 'C', 10, 0},
    {"QUANT", 'N', 10, 0},    {"UNIDADE", 'C', 10, 0},   {"PREUNIT", 'N', 12, 2},
    {"CANCELADA", 'C', 3, 0}, {"TOTALNOTA", 'N', 12, 2},
};

// Step 7, outgoing-invoice items: record length 133.
inline const std::vector<dbf::FieldDef> kCadnfs = {
    {"NUMNOTA", 'C', 6, 0},  {"SERNOTA", 'C', 3, 0},    {"CFOP", 'C', 4, 0},
    {"CODCLI", 'C', 5, 0},   {"DATAEMI", 'D', 8, 0},    {"DATAVEN", 'D', 8, 0},
    {"DATACAN", 'D', 8, 0},  {"NUMPED", 'C', 6, 0},     {"PRAZOPAG", 'C', 30, 0},
    {"CODITEM", 'C', 10, 0}, {"UNIDADE", 'C', 10, 0},   {"QUANT", 'N', 10, 0},
    {"PREUNIT", 'N', 12, 2}, {"TOTALITEM", 'N', 12, 2},
};

// Step 8, open receivable titles due in the period: record length 90.
inline const std::vector<dbf::FieldDef> kCadtr1 = {
    {"CODCLI", 'C', 5, 0},  {"TIPODOC", 'C', 20, 0}, {"NUMDOC", 'C', 10, 0},
    {"PARCELA", 'N', 2, 0}, {"DATAVEN1", 'D', 8, 0}, {"DATAVEN2", 'D', 8, 0},
    {"VALORI", 'N', 12, 2}, {"VALPAG", 'N', 12, 2},  {"VALSAL", 'N', 12, 2},
};

// Step 9, receivable titles paid in the period: record length 82.
inline const std::vector<dbf::FieldDef> kCadtr2 = {
    {"CODCLI", 'C', 5, 0},  {"NUMDOC", 'C', 10, 0}, {"PARCELA", 'N', 2, 0},
    {"DATAVEN", 'D', 8, 0}, {"DATAPAG", 'D', 8, 0}, {"VALORI", 'N', 12, 2},
    {"VALJUR", 'N', 12, 2}, {"VALDES", 'N', 12, 2}, {"VALREC", 'N', 12, 2},
};

// Step 10, open payable titles due in the period: record length 93.
inline const std::vector<dbf::FieldDef> kCadtp1 = {
    {"TIPODOC", 'C', 20, 0}, {"APROVADOR", 'C', 20, 0}, {"NUMDUP", 'C', 10, 0},
    {"CODFOR", 'C', 5, 0},   {"NUMNOTA", 'C', 6, 0},    {"SERNOTA", 'C', 3, 0},
    {"DATALAN", 'D', 8, 0},  {"DATAVEN", 'D', 8, 0},    {"VALOR", 'N', 12, 2},
};

// Step 11, payable titles paid in the period: record length 129.
inline const std::vector<dbf::FieldDef> kCadtp2 = {
    {"TIPODOC", 'C', 20, 0}, {"APROVADOR", 'C', 20, 0}, {"NUMDOC", 'C', 10, 0},
    {"CODFOR", 'C', 5, 0},   {"NUMNOTA", 'C', 6, 0},    {"SERNOTA", 'C', 3, 0},
    {"DATAVEN", 'D', 8, 0},  {"DATAPAG", 'D', 8, 0},    {"VALORI", 'N', 12, 2},
    {"VALJUR", 'N', 12, 2},  {"VALDES", 'N', 12, 2},    {"VALPAG", 'N', 12, 2},
};

// The steps' notices, in the order the steps run.
inline constexpr std::string_view kNoticeSuppliers = "Gerando arquivo de fornecedores...";
inline constexpr std::string_view kNoticeClients = "Gerando arquivo de clientes...";
inline constexpr std::string_view kNoticeItems = "Gerando arquivo de itens...";
inline constexpr std::string_view kNoticeQuotations = "Gerando arquivo de cotações...";
inline constexpr std::string_view kNoticeOrders = "Gerando arquivo de pedidos...";
inline constexpr std::string_view kNoticeIncoming = "Gerando arquivo de notas de entrada...";
inline constexpr std::string_view kNoticeOutgoing = "Gerando arquivo de notas de saida...";
inline constexpr std::string_view kNoticeOpenReceivables =
    "Gerando arquivo de títulos a receber vencidos e a vencer...";
inline constexpr std::string_view kNoticeReceived = "Gerando arquivo de títulos recebidos...";
inline constexpr std::string_view kNoticeOpenPayables =
    "Gerando arquivo de títulos a pagar vencidos e a vencer...";
inline constexpr std::string_view kNoticePaid = "Gerando arquivo de títulos pagos...";

}  // namespace exports::audit

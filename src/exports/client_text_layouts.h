#pragma once
// The five record layouts of the SOLMARINO client's text files (their field names belong to
// the receiving system). The text files are the fixed-width copies of tables of these layouts;
// docs/formats/client_text_export.md gives the columns.
#include <array>
#include <string_view>
#include <vector>

#include "platform/dbf/field_def.h"

namespace exports::client_text {

// Payables titles: "PAGAR_" + first day + "_" + last day; 110 characters a line.
inline const std::vector<dbf::FieldDef> kPayables = {
    {"E2_NUM", 'C', 9, 0},     {"E2_TIPO", 'C', 3, 0},    {"E2_FORNECE", 'C', 6, 0},
    {"E2_LOJA", 'C', 2, 0},    {"E2_NOMFOR", 'C', 20, 0}, {"E2_NATUREZ", 'C', 10, 0},
    {"E2_EMISSAO", 'D', 8, 0}, {"E2_VENCTO", 'D', 8, 0},  {"E2_VENCREA", 'D', 8, 0},
    {"E2_VALOR", 'N', 17, 2},  {"E2_VLCRUZ", 'N', 18, 2}, {"E2_LFFORMA", 'C', 1, 0},
};

// Receivables titles: "RECEBER_" + first day + "_" + last day; 98 characters a line.
inline const std::vector<dbf::FieldDef> kReceivables = {
    {"E1_NUM", 'C', 9, 0},     {"E1_TIPO", 'C', 3, 0},    {"E1_CLIENTE", 'C', 6, 0},
    {"E1_LOJA", 'C', 2, 0},    {"E1_NOMCLI", 'C', 20, 0}, {"E1_EMISSAO", 'D', 8, 0},
    {"E1_VENCTO", 'D', 8, 0},  {"E1_VENCREA", 'D', 8, 0}, {"E1_VALOR", 'N', 17, 2},
    {"E1_VLCRUZ", 'N', 17, 2},
};

// Suppliers: "FORNECEDORES"; 323 characters a line.
inline const std::vector<dbf::FieldDef> kSuppliers = {
    {"A2_FILIAL", 'C', 2, 0},   {"A2_COD", 'C', 6, 0},     {"A2_LOJA", 'C', 2, 0},
    {"A2_NOME", 'C', 55, 0},    {"A2_NREDUZ", 'C', 30, 0}, {"A2_END", 'C', 55, 0},
    {"A2_BAIRRO", 'C', 20, 0},  {"A2_EST", 'C', 2, 0},     {"A2_COD_MUN", 'C', 5, 0},
    {"A2_MUN", 'C', 20, 0},     {"A2_ESTADO", 'C', 20, 0}, {"A2_CEP", 'C', 8, 0},
    {"A2_TIPO", 'C', 1, 0},     {"A2_CGC", 'C', 14, 0},    {"A2_INSCR", 'C', 18, 0},
    {"A2_CONTA", 'C', 20, 0},   {"A2_CODPAIS", 'C', 5, 0}, {"A2_CONTAIR", 'C', 20, 0},
    {"A2_CONTAIN", 'C', 20, 0},
};

// Clients: "CLIENTES"; 350 characters a line.
inline const std::vector<dbf::FieldDef> kClients = {
    {"A1_FILIAL", 'C', 2, 0},  {"A1_COD", 'C', 6, 0},    {"A1_LOJA", 'C', 2, 0},
    {"A1_NOME", 'C', 40, 0},   {"A1_PESSOA", 'C', 1, 0}, {"A1_NREDUZ", 'C', 20, 0},
    {"A1_TIPO", 'C', 1, 0},    {"A1_END", 'C', 40, 0},   {"A1_EST", 'C', 2, 0},
    {"A1_COD_MUN", 'C', 5, 0}, {"A1_MUN", 'C', 15, 0},   {"A1_BAIRRO", 'C', 30, 0},
    {"A1_ESTADO", 'C', 20, 0}, {"A1_CEP", 'C', 8, 0},    {"A1_CONTATO", 'C', 15, 0},
    {"A1_INSCR", 'C', 18, 0},  {"A1_CONTA", 'C', 20, 0}, {"A1_CODPAIS", 'C', 5, 0},
    {"A1_EMAIL", 'C', 100, 0},
};

// Carriers: "TRANSPORTADORAS"; 48 characters a line.
inline const std::vector<dbf::FieldDef> kCarriers = {
    {"A4_FILIAL", 'C', 2, 0},
    {"A4_COD", 'C', 6, 0},
    {"A4_NOME", 'C', 40, 0},
};

// The country code of Brazil in the receiving system.
constexpr std::string_view kCountryBrazil = "01058";

// State names: the code, one blank and the name, in this order.
inline constexpr std::array<std::string_view, 27> kStates = {
    "RO RONDONIA",
    "AC ACRE",
    "AM AMAZONAS",
    "RR RORAIMA",
    "PA PARA",
    "AP AMAPA",
    "TO TOCANTINS",
    "MA MARANHAO",
    "PI PIAUI",
    "CE CEARA",
    "RN RIO GRANDE DO NORTE",
    "PB PARAIBA",
    "PE PERNAMBUCO",
    "AL ALAGOAS",
    "SE SERGIPE",
    "BA BAHIA",
    "MG MINAS GERAIS",
    "ES ESPIRITO SANTO",
    "RJ RIO DE JANEIRO",
    "SP SAO PAULO",
    "PR PARANA",
    "SC SANTA CATARINA",
    "RS RIO GRANDE DO SUL",
    "MS MATO GROSSO DO SUL",
    "MT MATO GROSSO",
    "GO GOIAS",
    "DF DISTRITO FEDERAL",
};

}  // namespace exports::client_text

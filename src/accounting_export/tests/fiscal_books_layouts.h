#pragma once
// Layouts of the fiscal-books module's tables as the tests and the benchmark make them: the
// fields the accounting export reads, and the key fields of the module's indexes (the module
// owns the real layouts; the export relies only on the field names it reads).
#include <string>
#include <vector>

#include "platform/dbf/field_def.h"

namespace accounting_test {

// The clients' (LISCLI) or suppliers' (LISEMI) register, from its twelve field names: name,
// number, state, registration, street, NUMERO, COMPLEMTO, district, city, postal code, FONE,
// CODIBGE.
inline std::vector<dbf::FieldDef> registerLayout(const std::vector<std::string>& f) {
    return {{f[0], 'C', 40, 0}, {f[1], 'C', 18, 0}, {f[2], 'C', 2, 0},   {f[3], 'C', 18, 0},
            {f[4], 'C', 40, 0}, {f[5], 'N', 6, 0},  {f[6], 'C', 20, 0},  {f[7], 'C', 20, 0},
            {f[8], 'C', 20, 0}, {f[9], 'C', 8, 0},  {f[10], 'C', 14, 0}, {f[11], 'C', 7, 0}};
}
inline const std::vector<std::string> kClientFieldNames = {
    "NOME",      "CGC",    "ESTADO", "INSC", "ENDERECO", "NUMERO",
    "COMPLEMTO", "BAIRRO", "CIDADE", "CEP",  "FONE",     "CODIBGE"};
inline const std::vector<std::string> kSupplierFieldNames = {
    "LISEMINOM", "LISEMICGC", "LISEMIEST", "LISEMIINS", "LISEMIEND", "NUMERO",
    "COMPLEMTO", "LISEMIBAI", "LISEMICID", "LISEMICEP", "FONE",      "CODIBGE"};

// TIPO50, the fiscal records.
inline const std::vector<dbf::FieldDef> kFiscalLayout = {
    {"TOTICMSIT", 'C', 2, 0},  {"TOTICMCGC", 'C', 14, 0}, {"TOTICMNUM", 'C', 6, 0},
    {"TOTICMDAT", 'D', 8, 0},  {"TOTICMCFO", 'C', 4, 0},  {"TOTICMEST", 'C', 2, 0},
    {"TOTICMSER", 'C', 3, 0},  {"TOTICMSUB", 'C', 2, 0},  {"TOTICMVAL", 'N', 14, 2},
    {"TOTICMBAS", 'N', 14, 2}, {"COMP50ALI", 'N', 5, 2},  {"TOTICMICM", 'N', 14, 2},
    {"TOTICMISE", 'N', 14, 2}, {"COMP50OBS", 'C', 30, 0}, {"COMP50NFF", 'C', 6, 0},
    {"COMP50DAT", 'D', 8, 0},  {"COMP50ESP", 'C', 3, 0},  {"COMP50EMI", 'C', 14, 0},
    {"MODELO", 'C', 2, 0},     {"OBS", 'C', 40, 0}};

// TIPO51, the IPI records; the first five fields make its key.
inline const std::vector<dbf::FieldDef> kIpiLayout = {
    {"TOTIPISIT", 'C', 2, 0},  {"COMP51EMI", 'C', 14, 0}, {"TOTIPISER", 'C', 3, 0},
    {"TOTIPISUB", 'C', 2, 0},  {"TOTIPINUM", 'C', 6, 0},  {"TOTIPICFO", 'C', 4, 0},
    {"COMP51IPI", 'N', 5, 2},  {"TOTIPIBAS", 'N', 14, 2}, {"TOTIPIIPI", 'N', 14, 2},
    {"TOTIPIISE", 'N', 14, 2}, {"COMP51OBS", 'C', 30, 0}};

// TIPO50P and TIPO50PE, the items; the first five fields make their keys.
inline const std::vector<dbf::FieldDef> kItemLayout = {
    {"SERIE", 'C', 3, 0},   {"SUBSERIE", 'C', 2, 0}, {"NUMERO", 'C', 6, 0},
    {"CFOPNF", 'C', 4, 0},  {"CGCEMI", 'C', 14, 0},  {"CODPRO", 'C', 20, 0},
    {"QTDPRO", 'N', 14, 4}, {"VALPRO", 'N', 16, 6},  {"CFOP", 'C', 4, 0},
    {"ALIQICM", 'N', 6, 2}, {"VALDESC", 'N', 14, 2}, {"VALIPI", 'N', 14, 2}};

}  // namespace accounting_test

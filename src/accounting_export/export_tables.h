#pragma once
// The thirteen tables of the accounting export in .\MMQ: their field lists (the import layouts
// of the Mastermaq accounting system, names and widths theirs) and the order in which a new
// export creates them. The filled ones are copied to fixed-width text files of the same base
// name, whose columns follow from these lists; docs/formats/accounting_export_tables.md shows
// them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/field_def.h"

namespace accounting::tables {

// The export folder, relative to the installation directory.
inline constexpr std::string_view kFolder = ".\\MMQ";

// Parties (clients and suppliers); no suffix. 588 characters a line.
inline const std::vector<dbf::FieldDef> kSrc = {
    {"E_CDFISC", 'C', 5, 0},    {"E_ESPECIE", 'C', 3, 0},  {"E_SERIE", 'C', 3, 0},
    {"S_CDFISC", 'C', 5, 0},    {"BASE_RED", 'N', 10, 6},  {"ONDERESTO", 'C', 1, 0},
    {"ONDERCLI", 'C', 1, 0},    {"ALIQ_IPI", 'N', 5, 2},   {"ISRURAL", 'C', 1, 0},
    {"DO_CTB", 'C', 1, 0},      {"BUYPRAZOC", 'C', 8, 0},  {"BUYCAIXAH", 'C', 50, 0},
    {"SELRAZOD", 'C', 8, 0},    {"SELCAIXAH", 'C', 50, 0}, {"BASE_REDCL", 'N', 10, 6},
    {"CP", 'C', 10, 0},         {"NOME", 'C', 40, 0},      {"CLIENTE", 'C', 1, 0},
    {"FORNEC", 'C', 1, 0},      {"ENDERECO", 'C', 40, 0},  {"CIDADE", 'C', 20, 0},
    {"CEP", 'C', 8, 0},         {"UF", 'C', 2, 0},         {"CGC", 'C', 18, 0},
    {"INSCR_EST", 'C', 18, 0},  {"TIPO_CP", 'C', 1, 0},    {"DATA_INCL", 'C', 8, 0},
    {"MUNICIPIO", 'C', 6, 0},   {"BUYCAIXAHC", 'C', 3, 0}, {"SELCAIXAHC", 'C', 3, 0},
    {"E_CDFISC2", 'C', 5, 0},   {"S_CDFISC2", 'C', 5, 0},  {"TIPODOC", 'C', 2, 0},
    {"INSCR_MUN", 'C', 15, 0},  {"TIPO_LOGR", 'C', 10, 0}, {"LOGR", 'C', 40, 0},
    {"NO_LOGR", 'C', 6, 0},     {"CPLLOGR", 'C', 20, 0},   {"TPBAIRRO", 'C', 10, 0},
    {"BAIRRO", 'C', 30, 0},     {"TELEFONE", 'C', 14, 0},  {"BENEFIC", 'C', 6, 0},
    {"RETENCS", 'N', 2, 0},     {"TIPOEMPR", 'C', 1, 0},   {"CNAE", 'C', 8, 0},
    {"FANTASIA", 'C', 50, 0},   {"DIFALIICM1", 'N', 5, 2}, {"DIFALIICM2", 'N', 5, 2},
    {"INSCR_SUFR", 'C', 14, 0},
};

// Materials (products); no suffix. 187 characters a line.
inline const std::vector<dbf::FieldDef> kMater = {
    {"MATERIAL", 'C', 14, 0}, {"DESCRICAO", 'C', 50, 0}, {"CLASSIFICA", 'C', 12, 0},
    {"UNIDADE", 'C', 3, 0},   {"ALIQICM", 'N', 5, 2},    {"RED_BSCALC", 'N', 7, 3},
    {"ALIQIPI", 'N', 5, 2},   {"NCM", 'C', 8, 0},        {"SIT_TRIB", 'C', 3, 0},
    {"NCM_ESP", 'C', 2, 0},   {"UNID_PADR", 'C', 2, 0},  {"FATOR_CV", 'N', 13, 3},
    {"EAN", 'C', 13, 0},      {"GRUPOFISC", 'C', 9, 0},  {"IVA", 'N', 6, 2},
    {"IS_SERV", 'C', 1, 0},   {"GRP_DNF", 'C', 3, 0},    {"INCENTIVO", 'C', 1, 0},
    {"CODAPUR", 'C', 2, 0},   {"VOLUME", 'N', 5, 0},     {"DIFALIQICM", 'N', 5, 2},
    {"COD_LST", 'C', 4, 0},   {"RDINTERICM", 'N', 6, 2}, {"TIPOPRDSRV", 'C', 1, 0},
    {"SITUACAO", 'C', 2, 0},  {"EX_IPI", 'C', 3, 0},     {"SUBGALIDIF", 'C', 2, 0},
};

// Opening stock. 98 characters a line.
inline const std::vector<dbf::FieldDef> kEstin = {
    {"FILIAL", 'C', 2, 0},     {"MATERIAL", 'C', 14, 0}, {"QUANT", 'N', 16, 6},
    {"VL_UNIT", 'N', 16, 6},   {"VL_TOTAL", 'N', 13, 2}, {"ICMS_ST", 'N', 13, 2},
    {"ICMS_PROP", 'N', 13, 2}, {"POSSE", 'N', 1, 0},     {"CP_POSSE", 'C', 10, 0},
};

// Created and left empty: the fields of the opening stock, name for name.
inline const std::vector<dbf::FieldDef>& kEstma = kEstin;

// Created and left empty: the period travels in DATA.TXT instead, 20 characters.
inline const std::vector<dbf::FieldDef> kData = {
    {"INICIO_FIM", 'C', 20, 0},
};

// Invoices. 394 characters a line.
inline const std::vector<dbf::FieldDef> kFmvim = {
    {"TIPO", 'C', 1, 0},       {"NFISCAL", 'C', 8, 0},     {"NFISCAL2", 'C', 6, 0},
    {"FILIAL", 'C', 2, 0},     {"XREF", 'C', 8, 0},        {"UNIDADE", 'C', 2, 0},
    {"EMISSAO", 'C', 8, 0},    {"ENTRADA", 'C', 8, 0},     {"CDFISC", 'C', 5, 0},
    {"CP", 'C', 10, 0},        {"ESPECIE", 'C', 3, 0},     {"SERIE", 'C', 3, 0},
    {"VLCTABIL", 'N', 13, 2},  {"VL_VISTA", 'N', 13, 2},   {"VLCTBRURAL", 'N', 13, 2},
    {"UF", 'C', 2, 0},         {"VISTAPRAZO", 'C', 1, 0},  {"ENTRAPROP", 'C', 1, 0},
    {"CXADATA", 'C', 8, 0},    {"CXAVALOR", 'N', 13, 2},   {"CXAHISTC", 'C', 3, 0},
    {"CXAHIST", 'C', 50, 0},   {"FATUR_3", 'N', 13, 2},    {"FATUR_35", 'N', 13, 2},
    {"FATUR_8", 'N', 13, 2},   {"FATUR_20", 'N', 13, 2},   {"INTEG_TO", 'C', 1, 0},
    {"ITENSCAN", 'N', 13, 2},  {"TIPDOC", 'C', 2, 0},      {"AUX", 'C', 3, 0},
    {"USER", 'C', 2, 0},       {"REDUCAO_Z", 'C', 6, 0},   {"SUBFISC", 'C', 2, 0},
    {"TIPDOCFISC", 'C', 2, 0}, {"AIDF_ANO", 'C', 4, 0},    {"AIDF_NUM", 'C', 10, 0},
    {"VL_FRETE", 'N', 13, 2},  {"VL_SEG", 'N', 13, 2},     {"VL_DA", 'N', 13, 2},
    {"HREMISSAO", 'C', 8, 0},  {"HR_E_S_PRD", 'C', 8, 0},  {"SITUACAO", 'C', 1, 0},
    {"SAIDA", 'C', 8, 0},      {"COD_DOCIMP", 'C', 1, 0},  {"NUM_DOCIMP", 'C', 10, 0},
    {"TIPOPISCOF", 'C', 2, 0}, {"SUBSERIE", 'C', 3, 0},    {"NUMDESPEXD", 'N', 11, 0},
    {"DATAEMBEXD", 'C', 8, 0}, {"VALDESPEXD", 'N', 14, 2}, {"CODMOEDEXD", 'N', 3, 0},
};

// Invoice tax lines. 90 characters a line.
inline const std::vector<dbf::FieldDef> kFmvi2 = {
    {"TIPO", 'C', 1, 0},    {"XREF", 'C', 8, 0},   {"KDIMPOSTO", 'C', 1, 0}, {"BASE", 'N', 13, 2},
    {"ALIQ", 'N', 5, 2},    {"ALIQ2", 'N', 5, 2},  {"IMPOSTO", 'N', 13, 2},  {"CDFISC", 'C', 5, 0},
    {"SUBCD", 'C', 1, 0},   {"CDTRIB", 'C', 1, 0}, {"OBSERVA", 'C', 27, 0},  {"CD2TRIB", 'C', 2, 0},
    {"SUBFISC", 'C', 2, 0}, {"CFPS", 'C', 5, 0},   {"ICMS_IPI", 'N', 1, 0},
};

// Invoice items; the last field is MOV_ESTOQ. 219 characters a line.
inline const std::vector<dbf::FieldDef> kFmvi4 = {
    {"XREF", 'C', 8, 0},       {"FILIAL", 'C', 2, 0},      {"MATERIAL", 'C', 14, 0},
    {"QUANT", 'N', 16, 6},     {"VL_UNIT", 'N', 16, 6},    {"CDFISC", 'C', 5, 0},
    {"ALIQICM", 'N', 5, 2},    {"TRIBICM", 'C', 1, 0},     {"TRIB2ICM", 'C', 2, 0},
    {"RED_BSCALC", 'N', 7, 3}, {"BCALC_ST", 'N', 13, 2},   {"TRIBIPI", 'C', 1, 0},
    {"ALIQIPI", 'N', 5, 2},    {"TRIBISS", 'C', 1, 0},     {"ALIQISS", 'N', 5, 2},
    {"IVA", 'N', 6, 2},        {"ICMSNORMAL", 'N', 11, 2}, {"IS_SERV", 'C', 1, 0},
    {"DESCONTO", 'N', 13, 2},  {"CODAPUR", 'C', 2, 0},     {"IND_ESP", 'C', 2, 0},
    {"BC_ICMS", 'N', 13, 2},   {"ALIQ_ST", 'N', 5, 2},     {"VL_ST", 'N', 13, 2},
    {"BCALC_IPI", 'N', 13, 2}, {"VL_IPI", 'N', 13, 2},     {"CFPS", 'C', 5, 0},
    {"ACRESCIMO", 'N', 13, 2}, {"COD_CLASSE", 'C', 4, 0},  {"IND_REC", 'C', 1, 0},
    {"TRIBST", 'C', 1, 0},     {"ICMS_IPI", 'N', 1, 0},    {"MOV_ESTOQ", 'N', 1, 0},
};

// Created and left empty. 372 characters.
inline const std::vector<dbf::FieldDef> kFmvi6 = {
    {"XREF", 'C', 8, 0},        {"TOMADOR", 'C', 1, 0},     {"CONTRAPART", 'C', 10, 0},
    {"NF_EMISS", 'C', 8, 0},    {"NF_MODELO", 'C', 2, 0},   {"NF_SERIE", 'C', 2, 0},
    {"NF_SUBSER", 'C', 2, 0},   {"NF_NUMERO", 'C', 6, 0},   {"NF_VALOR", 'N', 13, 2},
    {"VL_FRETE", 'N', 13, 2},   {"VL_MERC", 'N', 13, 2},    {"NAT_VOL", 'C', 20, 0},
    {"QTD_VOL", 'N', 13, 0},    {"VOL", 'C', 20, 0},        {"ESPECIE", 'C', 20, 0},
    {"MARCA", 'C', 20, 0},      {"NUM", 'N', 13, 0},        {"PESO_BRT", 'N', 13, 3},
    {"PESO_LIQ", 'N', 13, 3},   {"UFDESTINO", 'C', 2, 0},   {"MUNDESTINO", 'C', 6, 0},
    {"QTDMERC", 'N', 13, 2},    {"UNIDTRANS", 'C', 2, 0},   {"CHV_NFE", 'C', 44, 0},
    {"UFORIGEM", 'C', 2, 0},    {"MUNORIGEM", 'C', 6, 0},   {"INDVEITRAN", 'C', 1, 0},
    {"VEICULOID", 'C', 10, 0},  {"INDTIPNAVE", 'C', 1, 0},  {"NUMEROVIAG", 'C', 10, 0},
    {"VL_DESP_PO", 'N', 13, 2}, {"VL_DESP_CD", 'N', 13, 2}, {"VL_OUTROS", 'N', 13, 2},
    {"VL_FRETEBR", 'N', 13, 2}, {"VL_FRETEMM", 'N', 13, 2},
};

// Created and left empty. 100 characters.
inline const std::vector<dbf::FieldDef> kFmvi7 = {
    {"XREF", 'C', 8, 0},       {"PREPOSTO", 'C', 10, 0}, {"UF_PSRV", 'C', 2, 0},
    {"MUNIC_PSRV", 'C', 6, 0}, {"FORM_INI", 'C', 10, 0}, {"FORM_FIM", 'C', 10, 0},
    {"CHV_NFE", 'C', 44, 0},   {"VEIC_ID", 'C', 8, 0},   {"UF_ID", 'C', 2, 0},
};

// Created and left empty; the only logical field of the thirteen. 455 characters.
inline const std::vector<dbf::FieldDef> kFmvi8 = {
    {"XREF", 'C', 8, 0},       {"CP_TRANSP", 'C', 10, 0}, {"MOD_FRETE", 'C', 1, 0},
    {"PLACA_VEIC", 'C', 8, 0}, {"PLACA_UF", 'C', 2, 0},   {"VOL_TRANSP", 'N', 17, 2},
    {"VOL_ESPEC", 'C', 60, 0}, {"VOL_MARCA", 'C', 60, 0}, {"VOL_NUMER", 'C', 60, 0},
    {"SO_LIQ", 'N', 17, 3},    {"PESO_BRT", 'N', 17, 3},  {"FEZ_ENTREG", 'L', 1, 0},
    {"LOGR", 'C', 60, 0},      {"LOGR_NO", 'C', 6, 0},    {"COMPLLOGR", 'C', 60, 0},
    {"BAIRRO", 'C', 60, 0},    {"MUNICIPIO", 'C', 6, 0},  {"UF", 'C', 2, 0},
};

// Created and left empty. 179 characters.
inline const std::vector<dbf::FieldDef> kOcorr = {
    {"MOVIMENTO", 'C', 7, 0}, {"FILIAL", 'C', 2, 0},   {"TIPO_OC", 'C', 2, 0},
    {"OCORR", 'C', 3, 0},     {"VL_MES", 'N', 13, 2},  {"VL_ACUM", 'N', 13, 2},
    {"OBS", 'C', 60, 0},      {"FLEGAL", 'C', 60, 0},  {"XREF", 'C', 8, 0},
    {"PROP_ST", 'C', 1, 0},   {"DTRETENC", 'C', 8, 0}, {"UNIDADE", 'C', 2, 0},
};

// Created and left empty. 298 characters.
inline const std::vector<dbf::FieldDef> kDupls = {
    {"TIPO", 'C', 1, 0},       {"ANO", 'C', 2, 0},        {"DOCUMENTOD", 'C', 1, 0},
    {"CHAVE", 'C', 33, 0},     {"ALTERA1", 'C', 1, 0},    {"NUMERODUP", 'C', 15, 0},
    {"ALTERA2", 'C', 1, 0},    {"VENCDUP", 'C', 15, 0},   {"ALTERA3", 'C', 1, 0},
    {"VALDUP", 'C', 15, 0},    {"BRANCO1", 'C', 1, 0},    {"BRANCO8", 'C', 15, 0},
    {"PIS", 'C', 15, 0},       {"COFINS", 'C', 15, 0},    {"CONTSOCIAL", 'C', 15, 0},
    {"TIPDOCFISC", 'C', 2, 0}, {"HISTORICO", 'C', 50, 0}, {"HISTMULTA", 'C', 50, 0},
    {"HISTDESCO", 'C', 50, 0},
};
struct ExportTable {
    std::string_view baseName;  // "ESTIN"; the file is base name, suffix, ".DBF"
    bool suffixed;              // false for SRC and MATER, which carry no company code
    const std::vector<dbf::FieldDef>& fields;
};

// In the order of their creation.
inline const std::array<ExportTable, 13> kAll = {{
    {"SRC", false, kSrc},
    {"MATER", false, kMater},
    {"ESTIN", true, kEstin},
    {"ESTMA", true, kEstma},
    {"DATA", true, kData},
    {"FMVIM", true, kFmvim},
    {"FMVI2", true, kFmvi2},
    {"FMVI4", true, kFmvi4},
    {"FMVI6", true, kFmvi6},
    {"FMVI7", true, kFmvi7},
    {"FMVI8", true, kFmvi8},
    {"OCORR", true, kOcorr},
    {"DUPLS", true, kDupls},
}};

// ".\MMQ\ESTIN007.DBF" for ("ESTIN", "007", ".DBF"); pass an empty suffix for SRC and MATER.
inline std::string path(std::string_view baseName, std::string_view suffix,
                        std::string_view extension) {
    std::string p(kFolder);
    p += '\\';
    p += baseName;
    p += suffix;
    p += extension;
    return p;
}

inline std::string path(const ExportTable& table, std::string_view suffix,
                        std::string_view extension = ".DBF") {
    return path(table.baseName, table.suffixed ? suffix : std::string_view(), extension);
}

}  // namespace accounting::tables

#include "accounting_export/table_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "accounting_export/export_tables.h"
#include "export_installation.h"
#include "shared/mem_file.h"

namespace accounting_test {
namespace {

// The settings file of a code written by hand: one number record, width 10, no decimals.
std::string codeFile(double code) {
    std::string f(32, '\0');
    std::memcpy(f.data(), "NEMPMMQ", 7);
    f[11] = char(0xCE);
    f[16] = 10;
    char value[8];
    std::memcpy(value, &code, 8);  // the test machines are little-endian, as the file is
    return f + std::string(value, 8) + "\x1A";
}

// Every table's fields as Debian's python3-dbfread reads them back, one line a table:
// "NAME.DBF|version|records|FIELD C5,FIELD N10.6,...".
std::string layoutsAsReadElsewhere(const fs::path& folder) {
    return dbfread(
        "import os\n"
        "for name in sorted(os.listdir(sys.argv[1])):\n"
        "    if not name.upper().endswith('.DBF'): continue\n"
        "    t = dbfread.DBF(os.path.join(sys.argv[1], name))\n"
        "    fs = ','.join(f.name + ' ' + f.type + str(f.length) +"
        " ('.' + str(f.decimal_count) if f.decimal_count else '') for f in t.fields)\n"
        "    print(name + '|' + hex(t.header.dbversion) + '|' + str(len(t)) + '|' + fs)",
        folder);
}

class TableCreationTest : public ExportInstallation {
  protected:
    std::optional<std::string> run() {
        Context c = ctx();
        return accounting::CRIARDBFMMQ(c);
    }
    std::string savedCode() const { return readFile(install_ / "EMPMMQ.MEM"); }
};

struct LayoutCase {
    std::string file;
    size_t fieldCount;
    int lineWidth;
    std::string fields;
};

// The import layouts of the accounting system, written out independently of the constants.
const std::vector<LayoutCase> kLayouts = {
    {"SRC.DBF", 49, 588,
     "E_CDFISC C5,E_ESPECIE C3,E_SERIE C3,S_CDFISC C5,BASE_RED N10.6,ONDERESTO C1,"
     "ONDERCLI C1,ALIQ_IPI N5.2,ISRURAL C1,DO_CTB C1,BUYPRAZOC C8,BUYCAIXAH C50,"
     "SELRAZOD C8,SELCAIXAH C50,BASE_REDCL N10.6,CP C10,NOME C40,CLIENTE C1,FORNEC C1,"
     "ENDERECO C40,CIDADE C20,CEP C8,UF C2,CGC C18,INSCR_EST C18,TIPO_CP C1,"
     "DATA_INCL C8,MUNICIPIO C6,BUYCAIXAHC C3,SELCAIXAHC C3,E_CDFISC2 C5,S_CDFISC2 C5,"
     "TIPODOC C2,INSCR_MUN C15,TIPO_LOGR C10,LOGR C40,NO_LOGR C6,CPLLOGR C20,"
     "TPBAIRRO C10,BAIRRO C30,TELEFONE C14,BENEFIC C6,RETENCS N2,TIPOEMPR C1,CNAE C8,"
     "FANTASIA C50,DIFALIICM1 N5.2,DIFALIICM2 N5.2,INSCR_SUFR C14"},
    {"MATER.DBF", 27, 187,
     "MATERIAL C14,DESCRICAO C50,CLASSIFICA C12,UNIDADE C3,ALIQICM N5.2,RED_BSCALC N7.3,"
     "ALIQIPI N5.2,NCM C8,SIT_TRIB C3,NCM_ESP C2,UNID_PADR C2,FATOR_CV N13.3,EAN C13,"
     "GRUPOFISC C9,IVA N6.2,IS_SERV C1,GRP_DNF C3,INCENTIVO C1,CODAPUR C2,VOLUME N5,"
     "DIFALIQICM N5.2,COD_LST C4,RDINTERICM N6.2,TIPOPRDSRV C1,SITUACAO C2,EX_IPI C3,"
     "SUBGALIDIF C2"},
    {"ESTIN007.DBF", 9, 98,
     "FILIAL C2,MATERIAL C14,QUANT N16.6,VL_UNIT N16.6,VL_TOTAL N13.2,ICMS_ST N13.2,"
     "ICMS_PROP N13.2,POSSE N1,CP_POSSE C10"},
    {"ESTMA007.DBF", 9, 98,
     "FILIAL C2,MATERIAL C14,QUANT N16.6,VL_UNIT N16.6,VL_TOTAL N13.2,ICMS_ST N13.2,"
     "ICMS_PROP N13.2,POSSE N1,CP_POSSE C10"},
    {"DATA007.DBF", 1, 20, "INICIO_FIM C20"},
    {"FMVIM007.DBF", 51, 394,
     "TIPO C1,NFISCAL C8,NFISCAL2 C6,FILIAL C2,XREF C8,UNIDADE C2,EMISSAO C8,ENTRADA C8,"
     "CDFISC C5,CP C10,ESPECIE C3,SERIE C3,VLCTABIL N13.2,VL_VISTA N13.2,"
     "VLCTBRURAL N13.2,UF C2,VISTAPRAZO C1,ENTRAPROP C1,CXADATA C8,CXAVALOR N13.2,"
     "CXAHISTC C3,CXAHIST C50,FATUR_3 N13.2,FATUR_35 N13.2,FATUR_8 N13.2,FATUR_20 N13.2,"
     "INTEG_TO C1,ITENSCAN N13.2,TIPDOC C2,AUX C3,USER C2,REDUCAO_Z C6,SUBFISC C2,"
     "TIPDOCFISC C2,AIDF_ANO C4,AIDF_NUM C10,VL_FRETE N13.2,VL_SEG N13.2,VL_DA N13.2,"
     "HREMISSAO C8,HR_E_S_PRD C8,SITUACAO C1,SAIDA C8,COD_DOCIMP C1,NUM_DOCIMP C10,"
     "TIPOPISCOF C2,SUBSERIE C3,NUMDESPEXD N11,DATAEMBEXD C8,VALDESPEXD N14.2,"
     "CODMOEDEXD N3"},
    {"FMVI2007.DBF", 15, 90,
     "TIPO C1,XREF C8,KDIMPOSTO C1,BASE N13.2,ALIQ N5.2,ALIQ2 N5.2,IMPOSTO N13.2,"
     "CDFISC C5,SUBCD C1,CDTRIB C1,OBSERVA C27,CD2TRIB C2,SUBFISC C2,CFPS C5,"
     "ICMS_IPI N1"},
    {"FMVI4007.DBF", 33, 219,
     "XREF C8,FILIAL C2,MATERIAL C14,QUANT N16.6,VL_UNIT N16.6,CDFISC C5,ALIQICM N5.2,"
     "TRIBICM C1,TRIB2ICM C2,RED_BSCALC N7.3,BCALC_ST N13.2,TRIBIPI C1,ALIQIPI N5.2,"
     "TRIBISS C1,ALIQISS N5.2,IVA N6.2,ICMSNORMAL N11.2,IS_SERV C1,DESCONTO N13.2,"
     "CODAPUR C2,IND_ESP C2,BC_ICMS N13.2,ALIQ_ST N5.2,VL_ST N13.2,BCALC_IPI N13.2,"
     "VL_IPI N13.2,CFPS C5,ACRESCIMO N13.2,COD_CLASSE C4,IND_REC C1,TRIBST C1,"
     "ICMS_IPI N1,MOV_ESTOQ N1"},
    {"FMVI6007.DBF", 35, 372,
     "XREF C8,TOMADOR C1,CONTRAPART C10,NF_EMISS C8,NF_MODELO C2,NF_SERIE C2,"
     "NF_SUBSER C2,NF_NUMERO C6,NF_VALOR N13.2,VL_FRETE N13.2,VL_MERC N13.2,NAT_VOL C20,"
     "QTD_VOL N13,VOL C20,ESPECIE C20,MARCA C20,NUM N13,PESO_BRT N13.3,PESO_LIQ N13.3,"
     "UFDESTINO C2,MUNDESTINO C6,QTDMERC N13.2,UNIDTRANS C2,CHV_NFE C44,UFORIGEM C2,"
     "MUNORIGEM C6,INDVEITRAN C1,VEICULOID C10,INDTIPNAVE C1,NUMEROVIAG C10,"
     "VL_DESP_PO N13.2,VL_DESP_CD N13.2,VL_OUTROS N13.2,VL_FRETEBR N13.2,"
     "VL_FRETEMM N13.2"},
    {"FMVI7007.DBF", 9, 100,
     "XREF C8,PREPOSTO C10,UF_PSRV C2,MUNIC_PSRV C6,FORM_INI C10,FORM_FIM C10,"
     "CHV_NFE C44,VEIC_ID C8,UF_ID C2"},
    {"FMVI8007.DBF", 18, 455,
     "XREF C8,CP_TRANSP C10,MOD_FRETE C1,PLACA_VEIC C8,PLACA_UF C2,VOL_TRANSP N17.2,"
     "VOL_ESPEC C60,VOL_MARCA C60,VOL_NUMER C60,SO_LIQ N17.3,PESO_BRT N17.3,"
     "FEZ_ENTREG L1,LOGR C60,LOGR_NO C6,COMPLLOGR C60,BAIRRO C60,MUNICIPIO C6,UF C2"},
    {"OCORR007.DBF", 12, 179,
     "MOVIMENTO C7,FILIAL C2,TIPO_OC C2,OCORR C3,VL_MES N13.2,VL_ACUM N13.2,OBS C60,"
     "FLEGAL C60,XREF C8,PROP_ST C1,DTRETENC C8,UNIDADE C2"},
    {"DUPLS007.DBF", 19, 298,
     "TIPO C1,ANO C2,DOCUMENTOD C1,CHAVE C33,ALTERA1 C1,NUMERODUP C15,ALTERA2 C1,"
     "VENCDUP C15,ALTERA3 C1,VALDUP C15,BRANCO1 C1,BRANCO8 C15,PIS C15,COFINS C15,"
     "CONTSOCIAL C15,TIPDOCFISC C2,HISTORICO C50,HISTMULTA C50,HISTDESCO C50"},
};

TEST_F(TableCreationTest, CodeSevenCreatesTheThirteenTablesWithTheirLayoutsEmpty) {
    ui_.numberAnswers = {7};
    EXPECT_EQ(run(), "007");

    ASSERT_EQ(ui_.callsOf("dlgget").size(), 1u);
    EXPECT_EQ(ui_.calls[0].title, "Confirme");
    EXPECT_EQ(ui_.calls[0].text, "Código da KRIX no sistema Mastermaq");
    EXPECT_EQ(ui_.pictures, std::vector<std::string>{"999"});
    EXPECT_EQ(ui_.shown, std::vector<double>{0});
    EXPECT_EQ(ui_.calls.size(), 1u) << "no box besides the question";
    EXPECT_TRUE(db_->aliases().empty()) << "no table left open";

    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(mmq())) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    std::vector<std::string> expectedFiles;
    for (const LayoutCase& c : kLayouts) expectedFiles.push_back(c.file);
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(files, expectedFiles) << "thirteen tables, no index or memo file";

    std::istringstream lines(layoutsAsReadElsewhere(mmq()));
    std::map<std::string, std::string> readBack;
    for (std::string line; std::getline(lines, line);)
        readBack[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(readBack[c.file], "0x3|0|" + c.fields);
        size_t count = 0;
        int width = 0;
        std::istringstream fields(c.fields);
        for (std::string f; std::getline(fields, f, ',');) {
            ++count;
            width += std::stoi(f.substr(f.find(' ') + 2));
        }
        EXPECT_EQ(count, c.fieldCount);
        EXPECT_EQ(width, c.lineWidth);
    }
}

TEST_F(TableCreationTest, TheConfirmedCodeIsSavedAloneAndOfferedAtTheNextExport) {
    vars_.setPublic("CDIRBKP", std::string("C:\\BKP"));  // another setting, never saved here
    ui_.numberAnswers = {123};
    EXPECT_EQ(run(), "123");
    EXPECT_EQ(savedCode(), codeFile(123));
    EXPECT_FALSE(vars_.exists("NEMPMMQ")) << "the code lives in the step only";

    // Esc (no answer) keeps the code shown, and the file as it was.
    EXPECT_EQ(run(), "123");
    EXPECT_EQ(ui_.shown, (std::vector<double>{0, 123}));
    EXPECT_EQ(savedCode(), codeFile(123));

    ui_.numberAnswers = {7};
    EXPECT_EQ(run(), "007");
    EXPECT_EQ(savedCode(), codeFile(7));
    EXPECT_EQ(ui_.shown.back(), 123);
}

TEST_F(TableCreationTest, ACodeOfZeroOrLessWritesNothing) {
    for (double code : {0.0, -5.0}) {
        SCOPED_TRACE(code);
        ui_.numberAnswers = {code};
        EXPECT_EQ(run(), std::nullopt);
        EXPECT_FALSE(fs::exists(install_ / "EMPMMQ.MEM"));
        EXPECT_FALSE(fs::exists(mmq()));
    }
    // Esc on the 0 that a first export shows.
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_FALSE(fs::exists(mmq()));
    EXPECT_TRUE(ui_.callsOf("stop").empty());
}

TEST_F(TableCreationTest, ASavedCodeOfMoreThanThreeDigitsIsRefusedWithABox) {
    writeFile(install_ / "EMPMMQ.MEM", codeFile(1000));
    EXPECT_EQ(run(), std::nullopt);
    ASSERT_EQ(ui_.callsOf("stop").size(), 1u);
    EXPECT_EQ(ui_.callsOf("stop")[0].title, "Atenção");
    EXPECT_FALSE(fs::exists(mmq()));
    EXPECT_EQ(savedCode(), codeFile(1000));
}

TEST_F(TableCreationTest, ASecondExportStartsFromEmptyTablesAndLeavesOtherFilesAlone) {
    ui_.numberAnswers = {7, 5, 7};
    ASSERT_EQ(run(), "007");
    ASSERT_EQ(run(), "005");

    // What the first export's steps and other programs left in the folder.
    for (const char* table :
         {".\\MMQ\\ESTIN007.DBF", ".\\MMQ\\ESTIN005.DBF", ".\\MMQ\\MATER.DBF"}) {
        dbf::Table* t = db_->use(table, "LEFT", true);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->appendBlank());
        t->replace("MATERIAL", std::string("OLD"));
        if (std::string(table).find("ESTIN007") != std::string::npos)
            t->createIndex(".\\MMQ\\estin007",
                           {"MATERIAL", 'C', 14, [](const dbf::Table& r) -> dbf::KeyValue {
                                return r.str("MATERIAL");
                            }});
        db_->close("LEFT");
    }
    writeFile(mmq() / "DATA.TXT", "01/03/200831/03/2008");
    writeFile(mmq() / "ESTIN007.TXT", "old\r\n\x1A");
    ASSERT_TRUE(fs::exists(mmq() / "estin007.cdx"));

    ASSERT_EQ(run(), "007");
    EXPECT_FALSE(fs::exists(mmq() / "estin007.cdx")) << "the last run's index is gone";
    for (const char* table : {".\\MMQ\\ESTIN007.DBF", ".\\MMQ\\MATER.DBF"}) {
        dbf::Table* t = db_->use(table, "NEW", true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->recCount(), 0u) << table;
        EXPECT_EQ(t->orderCount(), 0) << table;
        db_->close("NEW");
    }
    dbf::Table* other = db_->use(".\\MMQ\\ESTIN005.DBF", "OTHER");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->recCount(), 1u) << "another code's table is not touched";
    db_->close("OTHER");
    EXPECT_EQ(readFile(mmq() / "DATA.TXT"), "01/03/200831/03/2008");
    EXPECT_EQ(readFile(mmq() / "ESTIN007.TXT"), "old\r\n\x1A") << "the driver clears text files";
}

TEST_F(TableCreationTest, AFolderThatCannotBeMadeIsNamedInAStopBoxAndTheExportEnds) {
    writeFile(install_ / "MMQ", "a file where the folder should be");
    ui_.numberAnswers = {7};
    EXPECT_EQ(run(), std::nullopt);
    ASSERT_EQ(ui_.callsOf("stop").size(), 1u);
    EXPECT_EQ(ui_.callsOf("stop")[0].title, "Atenção");
    EXPECT_EQ(ui_.callsOf("stop")[0].text,
              "Não foi possível criar a pasta C:\\SISTEMA\\MMQ.\r\nA exportação foi interrompida.");
    EXPECT_EQ(savedCode(), codeFile(7));
}

TEST_F(TableCreationTest, ATableThatCannotBeMadeEndsTheExportAfterTheErrorDialog) {
    fs::create_directories(mmq() / "FMVIM007.DBF");  // in the way of the table
    ui_.numberAnswers = {7};
    ui_.errorAnswers = {rt::Ui::ErrorChoice::Default};
    EXPECT_EQ(run(), std::nullopt);
    ASSERT_EQ(ui_.callsOf("error").size(), 1u);
    EXPECT_EQ(ui_.callsOf("error")[0].error.genCode, rt::gencode::kCreate);
}

}  // namespace
}  // namespace accounting_test

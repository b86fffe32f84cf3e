#include <gtest/gtest.h>

#include "accounting_export/materials.h"
#include "accounting_export/opening_stock.h"
#include "accounting_export/table_creation.h"
#include "stock_installation.h"
#include "support/fixed_width_text.h"

namespace accounting_test {
namespace {

using testing_support::B;
using testing_support::L;
using testing_support::R;
using testing_support::textFile;

std::string materLine(const std::string& material, const std::string& description,
                      const std::string& unit, const std::string& icms, const std::string& ipi,
                      const std::string& ncm, const std::string& ean,
                      const std::string& situation) {
    return L(material, 14) + L(description, 50) + L(material, 12) + L(unit, 3) + R(icms, 5) +
           R("100.000", 7) + R(ipi, 5) + L(ncm, 8) + "000" + B(2) + L(unit, 2) + R("0.000", 13) +
           L(ean, 13) + B(9) + R("0.00", 6) + "M" + B(3) + "N" + "00" + R("0", 5) + R("0.00", 5) +
           B(4) + R("0.00", 6) + "1" + situation + B(3) + B(2);
}

std::string estinLine(const std::string& material, const std::string& quant,
                      const std::string& cost, const std::string& total) {
    return "00" + L(material, 14) + R(quant, 16) + R(cost, 16) + R(total, 13) + R("0.00", 13) +
           R("0.00", 13) + "1" + B(10);
}

// The first materials line written out whole: the helper above is checked against it.
const std::string kFirstMaterLine =
    "2000001       PARAFUSO SEXTAVADO ACO INOX                       2000001     UN 1"
    "8.00100.000 5.0073181500000  UN        0.0007891234567895           0.00M   N00 "
    "   0 0.00      0.00102     ";

const std::vector<std::string> kMaterLines = {
    kFirstMaterLine,
    materLine("1000002", "ARRUELA LISA ", "CX ", "12.00", "0.00", "73182200", "7890000000017",
              "04"),
    materLine("AB", "CHAPA GALVANIZADA", "PCT", "7.00", "0.00", "", "", "07"),
    materLine("ABC", "CHAPA LISA COM UMA DESCRICAO QUE PASSA DE CINQUENTA LETRAS NO TOTAL", "KG ",
              "0.00", "0.00", "", "", "07"),
    materLine("1234567890123", "BARRA ROSCADA ", "M  ", "4.50", "0.00", "", "", "07"),
    materLine("5000", "PORCA ", "UN ", "18.00", "0.00", "", "", "07"),
    materLine("7000007", "ARAME ", "M  ", "0.00", "*****", "", "", "07"),
    materLine("8000008", "PREGO ", "KG ", "0.00", "0.00", "", "", "07"),
    materLine("9000009", "CABO ", "M  ", "0.00", "0.00", "", "", "07"),
};

// Product 2000001: +10 on 29/02, +2 on 01/02, -1 with an empty date; the entry of 01/03, the
// exit of 10/03 and a deleted item of 100 do not count.
const std::vector<std::string> kEstinLines = {
    estinLine("2000001", "11.000000", "2.500000", "27.50"),
    estinLine("1000002", "-3.000000", "2.000000", "-6.00"),
    estinLine("AB", "1.000000", "1.005000", "1.01"),
    estinLine("ABC", "1.000000", "8.995000", "9.00"),
    estinLine("1234567890123", "1.000000", "1.425000", "1.43"),
    estinLine("5000", "1.000000", "1234.125000", "1234.13"),
    estinLine("7000007", "0.000000", "7.000000", "0.00"),
    estinLine("8000008", "4.000000", "0.500000", "2.00"),
    estinLine("9000009", "0.300000", "3.000000", "0.90"),
};

class StockExportTest : public StockInstallation {
  protected:
    void SetUp() override {
        StockInstallation::SetUp();
        products = {
            {"2.000.001", " PARAFUSO SEXTAVADO ", "ACO INOX", "UN ", 18, 5, "7318150000",
             "78912345678951", "05", 2.5},
            {"9.999.999", "APAGADO", "", "UN ", 0, 0, "", "", "05", 1, true},
            {"1.000.002", "ARRUELA LISA", "", "CX ", 12, 0, "73182200", "7890000000017", "02", 2},
            {"AB", "CHAPA", "GALVANIZADA", "PCT", 7, 0, "", "", "01", 1.005},
            {"ABC", "CHAPA LISA COM UMA DESCRICAO QUE", "PASSA DE CINQUENTA LETRAS NO TOTAL", "KG ",
             0, 0, "", "", "03", 8.995},
            {"12345.67890123", "BARRA ROSCADA", "", "M  ", 4.5, 0, "", "", "06", 1.425},
            {"  5.000", "PORCA", "", "UN ", 18, 0, "", "", "04", 1234.125},
            {"7.000.007", "ARAME", "", "M  ", 0, 123.456, "", "", "  ", 7},
            {"8.000.008", "PREGO", "", "KG ", 0, 0, "", "", "5 ", 0.5},
            {"9.000.009", "CABO", "", "M  ", 0, 0, "", "", "5", 3},
        };
        items = {
            {"9.000.009", 10, 0.1},       {"2.000.001", 1, 3},
            {"1.000.002", 9, 5},          {"ABC", 10, 1},
            {"2.000.001", 4, 1},          {"8.000.008", 5, 50},
            {"2.000.001", 10, 100, true}, {"AB", 10, 1},
            {"2.000.001", 3, 10},         {"8.000.008", 6, 50},
            {"12345.67890123", 10, 1},    {"8.000.008", 7, 50},
            {"  5.000", 10, 1},           {"2.000.001", 2, 4},
            {"1.000.002", 10, 2},         {"8.000.008", 8, 50},
            {"8.000.008", 11, 4},         {"2.000.001", 10, 2},
            {"9.000.009", 3, 0.2},
        };
    }

    // The export's first steps as the driver runs them, with the period starting on `first`.
    std::string exportWithCode(double code, rt::Date first = day(2024, 3, 15)) {
        Context c = ctx();
        ui_.numberAnswers.push_back(code);
        const std::optional<std::string> suffix = accounting::CRIARDBFMMQ(c);
        if (!suffix) return "";
        accounting::ExportState state;
        state.ddataIni = first;
        state.ddataFim = day(first.year(), first.month(), 28);
        state.suffix = *suffix;
        accounting::MATER(c, state);
        EXPECT_TRUE(db_->aliases().empty()) << "MATER leaves no table open";
        accounting::ESTIN(c, state);
        EXPECT_TRUE(db_->aliases().empty()) << "ESTIN leaves no table open";
        return *suffix;
    }

    // QUANT of each opening-stock line, by material code.
    std::map<std::string, std::string> quantities(const std::string& suffix) {
        std::map<std::string, std::string> out;
        dbf::Table* t = db_->use(".\\MMQ\\ESTIN" + suffix + ".DBF", "CHECK");
        if (!t) return out;
        for (t->goTop(); !t->eof(); t->skip()) {
            std::string code(t->view("MATERIAL"));
            out[code.substr(0, code.find(' '))] = std::string(t->view("QUANT"));
        }
        db_->close("CHECK");
        return out;
    }
};

TEST_F(StockExportTest, MaterialsAndOpeningStockByteForByteForCodesSevenAnd123) {
    makeStock();
    for (double code : {7.0, 123.0, 7.0}) {
        SCOPED_TRACE(code);
        ui_.calls.clear();
        // The rate of 123.456 does not fit the five places of ALIQIPI.
        ui_.errorAnswers = {rt::Ui::ErrorChoice::Default};
        const std::string suffix = exportWithCode(code);
        ASSERT_EQ(suffix, code == 7 ? "007" : "123");
        EXPECT_EQ(readFile(mmq() / "MATER.TXT"), textFile(kMaterLines));
        EXPECT_EQ(readFile(mmq() / ("ESTIN" + suffix + ".TXT")), textFile(kEstinLines));
        ASSERT_EQ(ui_.callsOf("error").size(), 1u);
        EXPECT_EQ(ui_.callsOf("error")[0].error.genCode, rt::gencode::kDataWidth);
        EXPECT_EQ(ui_.callsOf("yesno").size(), 0u);
    }
    // The third run, with code 7 again over the folder of the first, wrote the same lines once.
    EXPECT_EQ(dbfread("print(len(dbfread.DBF(sys.argv[1])))", mmq() / "ESTIN007.DBF"), "9\n");
    EXPECT_EQ(dbfread("print(len(dbfread.DBF(sys.argv[1])))", mmq() / "MATER.DBF"), "9\n");
    // Another program reads the numbers the lines show.
    EXPECT_EQ(dbfread("print([str(r['VL_TOTAL']) for r in dbfread.DBF(sys.argv[1])])",
                      mmq() / "ESTIN123.DBF"),
              "['27.5', '-6.0', '1.01', '9.0', '1.43', '1234.13', '0.0', '2.0', '0.9']\n");
}

// Costs times quantities whose exact value ends in half a cent, held in binary just below it:
// the line holds that decimal rounded away from zero.
TEST_F(StockExportTest, OpeningStockValueIsTheExactProductRoundedHalfAwayFromZero) {
    products = {
        {"1", "A", "", "UN ", 0, 0, "", "", "05", 0.285},  // x 5 = 1.425
        {"2", "B", "", "UN ", 0, 0, "", "", "05", 18.06},  // x 1.75 = 31.605
        {"3", "C", "", "UN ", 0, 0, "", "", "05", 1.005},  // x -3 = -3.015
    };
    items = {{"1", 3, 5}, {"2", 3, 1.75}, {"3", 9, 3}};  // an entry, an entry, an exit
    makeStock();
    ASSERT_EQ(exportWithCode(7), "007");
    EXPECT_EQ(readFile(mmq() / "ESTIN007.TXT"),
              textFile({estinLine("1", "5.000000", "0.285000", "1.43"),
                        estinLine("2", "1.750000", "18.060000", "31.61"),
                        estinLine("3", "-3.000000", "1.005000", "-3.02")}));
}

TEST_F(StockExportTest, AnEmptyRegisterLeavesBothTablesEmptyAndWritesNoTextFile) {
    products = {{"1.000.001", "APAGADO", "", "UN ", 0, 0, "", "", "05", 1, true}};
    makeStock();
    ASSERT_EQ(exportWithCode(7), "007");
    EXPECT_FALSE(fs::exists(mmq() / "MATER.TXT"));
    EXPECT_FALSE(fs::exists(mmq() / "ESTIN007.TXT"));
    EXPECT_TRUE(quantities("007").empty());
}

TEST(SituationCode, ComesFromTheTwoCharacterGroupCode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"01", "07"},  {"02", "04"}, {"03", "07"}, {"04", "07"}, {"05", "02"},
        {"06", "07"},  {"07", "07"}, {"  ", "07"}, {"", "07"},   {"5 ", "07"},
        {"05 ", "07"}, {"5", "07"},  {" 5", "07"}, {"2", "07"},
    };
    for (const auto& [group, situation] : cases)
        EXPECT_EQ(accounting::SITUACAO_PRO(group), situation) << "'" << group << "'";
}

// The last day of the month before the period's month counts, its first day does not, wherever
// in the month the period starts.
TEST_F(StockExportTest, MovementsCountWhenDatedBeforeTheFirstDayOfThePeriodsMonth) {
    makeStock();
    const std::vector<std::pair<rt::Date, std::string>> cases = {
        {day(2024, 3, 1), "11.000000"},  {day(2024, 3, 15), "11.000000"},
        {day(2024, 3, 31), "11.000000"}, {day(2024, 4, 1), "10.000000"},
        {day(2024, 2, 29), "-1.000000"}, {day(2024, 2, 2), "-1.000000"},
        {day(2024, 2, 1), "-1.000000"},  {day(2024, 1, 31), "-1.000000"},
    };
    for (const auto& [first, quant] : cases) {
        SCOPED_TRACE(first.toString());
        ui_.errorAnswers = {rt::Ui::ErrorChoice::Default};
        ASSERT_EQ(exportWithCode(7, first), "007");
        EXPECT_EQ(quantities("007")["2000001"], R(quant, 16));
    }
}

// Another program holds the register: the question comes back after every failed open.
TEST_F(StockExportTest, TheRegisterHeldElsewhereIsAskedForAgainUntilItOpensOrTheUserGivesUp) {
    makeStock();
    rt::NetworkError otherFlag;
    os::System otherOs(drives_, otherFlag);
    rt::ErrorHandler otherErrors(ui_);
    for (bool giveUp : {true, false}) {
        SCOPED_TRACE(giveUp);
        ui_.calls.clear();
        Context c = ctx();
        ui_.numberAnswers = {7};
        ASSERT_EQ(accounting::CRIARDBFMMQ(c), "007");
        auto holder = std::make_unique<dbf::WorkAreas>(otherOs, otherErrors, otherFlag);
        ASSERT_NE(holder->use(".\\STK\\CADPRO.DBF", "HELD", true), nullptr);
        ui_.yesNoAnswers = {true, !giveUp};
        ui_.onYesNo = [&](int question) {
            if (question == 2 && !giveUp) holder->closeAll();
        };
        ui_.errorAnswers = {rt::Ui::ErrorChoice::Default};
        accounting::ExportState state;
        state.suffix = "007";
        if (giveUp) {
            EXPECT_THROW(accounting::MATER(c, state), rt::ProgramExit);
            EXPECT_FALSE(fs::exists(mmq() / "MATER.TXT"));
        } else {
            accounting::MATER(c, state);
            EXPECT_EQ(readFile(mmq() / "MATER.TXT"), textFile(kMaterLines));
        }
        EXPECT_TRUE(db_->aliases().empty());
        const auto questions = ui_.callsOf("yesno");
        ASSERT_EQ(questions.size(), 2u);
        for (const auto& q : questions) {
            EXPECT_EQ(q.title, "Confirmação");
            EXPECT_EQ(q.text, "Não foi possível abrir o cadastro de produtos. Tentar novamente ?");
            EXPECT_TRUE(q.defaultYes);
        }
        ui_.onYesNo = nullptr;
    }
}

TEST_F(StockExportTest, AProductCodeWiderThanTheMovementsCodeIsRefusedBeforeAnyLine) {
    productCodeWidth = 16;
    makeStock();
    Context c = ctx();
    ui_.numberAnswers = {7};
    accounting::ExportState state;
    state.ddataIni = day(2024, 3, 15);
    state.suffix = *accounting::CRIARDBFMMQ(c);
    ui_.errorAnswers = {rt::Ui::ErrorChoice::Quit};
    EXPECT_THROW(accounting::ESTIN(c, state), rt::ProgramExit);
    const auto errors = ui_.callsOf("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(".\\stk\\cadpro.dbf (16 caracteres)"), std::string::npos)
        << errors[0].text;
    EXPECT_NE(errors[0].text.find(".\\stk\\movim2.dbf (14 caracteres)"), std::string::npos);
    EXPECT_FALSE(errors[0].error.canDefault);
    EXPECT_TRUE(db_->aliases().empty());
    EXPECT_TRUE(quantities("007").empty());
    EXPECT_FALSE(fs::exists(mmq() / "ESTIN007.TXT"));
}

// A narrower register code stands for the items' code with blanks after it.
TEST_F(StockExportTest, ANarrowerProductCodeFindsItsMovementsAll) {
    productCodeWidth = 10;
    products.resize(3);
    std::erase_if(items, [](const StockItem& i) {
        return i.codigo != "2.000.001" && i.codigo != "1.000.002";
    });
    makeStock();
    ASSERT_EQ(exportWithCode(7), "007");
    EXPECT_EQ(quantities("007"),
              (std::map<std::string, std::string>{{"2000001", R("11.000000", 16)},
                                                  {"1000002", R("-3.000000", 16)}}));
}

// Damaged movement files reach the error dialog; answered with Default, the step does not
// send opening quantities it could not compute: one more error names the movement tables and
// the program ends, without a crash, an endless walk, a dialog per product or a text file.
TEST_F(StockExportTest, DamagedMovementFilesEndTheProgramThroughTheErrorDialog) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> damages = {
        {"movim2.cdx cut short",
         [](const fs::path& stk) { fs::resize_file(stk / "movim2.cdx", 1500); }},
        {"movim2.cdx leaf counting more keys than it holds",
         [](const fs::path& stk) {
             std::string b = readFile(stk / "movim2.cdx");
             b[b.size() - 512 + 2] = char(0xFF);
             b[b.size() - 512 + 3] = char(0x7F);
             writeFile(stk / "movim2.cdx", b);
         }},
        {"movim1.cdx replaced by text",
         [](const fs::path& stk) { writeFile(stk / "MOVIM1.CDX", "not an index"); }},
        {"tipmov.cdx missing", [](const fs::path& stk) { fs::remove(stk / "Tipmov.cdx"); }},
    };
    makeStock();
    const fs::path stk = install_ / "STK";
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        for (const char* f : {"movim2.cdx", "MOVIM1.CDX", "Tipmov.cdx"})
            fs::copy_file(stk / f, root_ / f, fs::copy_options::overwrite_existing);
        damage(stk);
        ui_.calls.clear();
        ui_.errorAnswers.assign(10, rt::Ui::ErrorChoice::Default);
        EXPECT_THROW(exportWithCode(7), rt::ProgramExit);
        const auto errors = ui_.callsOf("error");
        ASSERT_GE(errors.size(), 3u);  // the rate that does not fit, the engine's, the step's
        EXPECT_LE(errors.size(), 6u);
        EXPECT_EQ(errors.back().text,
                  "As movimentações do estoque (.\\stk\\movim2.dbf, .\\stk\\movim1.dbf, "
                  ".\\stk\\tipmov.dbf) não puderam ser lidas: o estoque inicial não pode ser "
                  "calculado.");
        EXPECT_TRUE(db_->aliases().empty());
        EXPECT_FALSE(fs::exists(mmq() / "ESTIN007.TXT"));
        EXPECT_EQ(readFile(mmq() / "MATER.TXT"), textFile(kMaterLines));
        for (const char* f : {"movim2.cdx", "MOVIM1.CDX", "Tipmov.cdx"})
            fs::copy_file(root_ / f, stk / f, fs::copy_options::overwrite_existing);
    }
}

TEST_F(StockExportTest, AMovementTableThatCannotBeReadEndsTheProgramThroughTheErrorDialog) {
    makeStock();
    std::string table = readFile(install_ / "STK" / "MOVIM2.DBF");
    table[8] = char(0xFF);  // header length past the end of the file
    table[9] = char(0x7F);
    writeFile(install_ / "STK" / "MOVIM2.DBF", table);
    Context c = ctx();
    ui_.numberAnswers = {7};
    accounting::ExportState state;
    state.ddataIni = day(2024, 3, 15);
    state.suffix = *accounting::CRIARDBFMMQ(c);
    ui_.errorAnswers.assign(5, rt::Ui::ErrorChoice::Default);
    EXPECT_THROW(accounting::ESTIN(c, state), rt::ProgramExit);
    EXPECT_GE(ui_.callsOf("error").size(), 1u);
    EXPECT_FALSE(fs::exists(mmq() / "ESTIN007.TXT"));
}

}  // namespace
}  // namespace accounting_test

// Creating a table, appending and assigning records, walking it in record order: blank records,
// deleted records hidden, the positions at the ends, and the assignment rules of each type.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf::FieldDef;
using dbf_test::DbfTest;
using dbf_test::readFile;

class TableBasics : public DbfTest {
  protected:
    dbf::Table* makeTable(const std::string& name = "C:\\WORK.DBF") {
        db_->create(name, {{"CODIGO", 'C', 5, 0},
                           {"VALOR", 'N', 8, 2},
                           {"EMISSAO", 'D', 8, 0},
                           {"ATIVO", 'L', 1, 0},
                           {"QTD", 'N', 4, 0}});
        return db_->use(name, "", true);
    }
    // Record numbers seen walking from the top.
    static std::vector<uint32_t> walk(dbf::Table& t) {
        std::vector<uint32_t> out;
        for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recNo());
        return out;
    }
};

TEST_F(TableBasics, NewTableHasTheDbaseIIIHeaderAndNoRecords) {
    db_->create("C:\\WORK", {{"CODIGO", 'C', 5, 0},
                             {"valor", 'N', 8, 2},
                             {"EMISSAO", 'D', 8, 0},
                             {"ATIVO", 'L', 1, 0}});
    std::string bytes = readFile(root_ / "WORK.dbf");
    ASSERT_EQ(bytes.size(), 32u + 4 * 32 + 1 + 1);
    EXPECT_EQ(uint8_t(bytes[0]), 0x03);
    EXPECT_EQ(bytes[4], 0);                                      // no records
    EXPECT_EQ(uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8, 161);  // header length
    EXPECT_EQ(uint8_t(bytes[10]), 1 + 5 + 8 + 8 + 1);            // record length
    EXPECT_EQ(bytes.substr(64, 5), std::string("VALOR", 5));     // names in capitals
    EXPECT_EQ(uint8_t(bytes[160]), 0x0D);
    EXPECT_EQ(uint8_t(bytes[161]), 0x1A);

    dbf::Table* t = db_->use("C:\\WORK");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alias(), "WORK");
    EXPECT_EQ(t->recCount(), 0u);
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
}

TEST_F(TableBasics, NeverAssignedFieldsReadBlankOfEveryType) {
    dbf::Table* t = makeTable();
    ASSERT_TRUE(t->appendBlank());
    EXPECT_EQ(t->recNo(), 1u);
    for (const char* f : {"CODIGO", "VALOR", "EMISSAO", "ATIVO", "QTD"})
        EXPECT_TRUE(t->isBlank(f)) << f;
    EXPECT_EQ(t->str("VALOR"), "        ");
    EXPECT_EQ(t->num("VALOR"), 0);
    EXPECT_TRUE(t->date("EMISSAO").empty());
    EXPECT_FALSE(t->logical("ATIVO"));
    t->replace("QTD", 0);
    EXPECT_FALSE(t->isBlank("QTD"));
    EXPECT_EQ(t->str("QTD"), "   0");
}

TEST_F(TableBasics, AssignmentRulesOfEachType) {
    dbf::Table* t = makeTable();
    ASSERT_TRUE(t->appendBlank());
    t->replace("CODIGO", "ABCDEFG");
    EXPECT_EQ(t->str("CODIGO"), "ABCDE");
    t->replace("CODIGO", "A1");
    EXPECT_EQ(t->str("CODIGO"), "A1   ");
    t->replace("VALOR", 1.005);
    EXPECT_EQ(t->str("VALOR"), "    1.01");
    t->replace("EMISSAO", rt::Date::fromYmd(2014, 9, 19));
    EXPECT_EQ(t->str("EMISSAO"), "20140919");
    t->replace("ATIVO", true);
    EXPECT_EQ(t->str("ATIVO"), "T");
    t->replace("EMISSAO", rt::Date());
    EXPECT_EQ(t->str("EMISSAO"), "        ");
    for (rt::Date d : {rt::Date::fromYmd(1900, 3, 1), rt::Date::fromYmd(1960, 1, 1),
                       rt::Date::fromYmd(2000, 2, 29), rt::Date::fromYmd(2059, 12, 31),
                       rt::Date::fromYmd(9999, 12, 31), rt::Date::fromYmd(1, 1, 1)}) {
        t->replace("EMISSAO", d);
        EXPECT_EQ(t->str("EMISSAO"), d.dtos());
        EXPECT_EQ(t->date("EMISSAO"), d) << d.dtos();
    }
    t->skip(0);
    db_->closeAll();

    t = db_->use("C:\\WORK.DBF");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recCount(), 1u);
    EXPECT_EQ(t->str("CODIGO"), "A1   ");
    EXPECT_DOUBLE_EQ(t->num("VALOR"), 1.01);
    EXPECT_TRUE(t->logical("ativo"));
    EXPECT_EQ(t->fieldIndex("qtd"), 4);
    EXPECT_EQ(t->fieldIndex("NADA"), -1);
}

TEST_F(TableBasics, NumberTooWideGoesToTheErrorDialogWhoseDefaultStoresAsterisks) {
    dbf::Table* t = makeTable();
    ASSERT_TRUE(t->appendBlank());
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    t->replace("QTD", 12345);
    EXPECT_EQ(t->str("QTD"), "****");
    ASSERT_EQ(ui_.callsOf("error").size(), 1u);
    EXPECT_EQ(ui_.callsOf("error")[0].error.genCode, rt::gencode::kDataWidth);
    // Quit ends the program.
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Quit);
    EXPECT_THROW(t->replace("QTD", -1000), rt::ProgramExit);
}

TEST_F(TableBasics, DeletedRecordsAreHiddenFromWalksButCounted) {
    dbf::Table* t = makeTable();
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("QTD", i);
    }
    t->goTo(1);
    t->deleteRecord();
    t->goTo(3);
    t->deleteRecord();
    t->goTo(5);
    t->deleteRecord();
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(t->recCount(), 5u);
    t->goBottom();
    EXPECT_EQ(t->recNo(), 4u);
    t->skip(-1);
    EXPECT_EQ(t->recNo(), 2u);
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 2u);
    // goTo reaches a deleted record; it reads as stored.
    t->goTo(3);
    EXPECT_TRUE(t->deleted());
    EXPECT_EQ(t->num("QTD"), 3);
}

TEST_F(TableBasics, PositionsAtTheEnds) {
    dbf::Table* t = makeTable();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("CODIGO", std::string(1, char('A' + i - 1)));
    }
    t->goBottom();
    t->skip();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 4u);
    EXPECT_TRUE(t->isBlank("CODIGO"));  // the blank record at the end
    t->skip();
    EXPECT_TRUE(t->eof());
    t->skip(-1);
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recNo(), 3u);
    t->skip(-5);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 1u);
    t->skip(2);
    EXPECT_EQ(t->recNo(), 3u);
    t->goTo(99);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 4u);
    t->goTo(2);
    EXPECT_EQ(t->str("CODIGO"), "B    ");
    t->replace("CODIGO", "X");  // at the end nothing is assigned
    t->goTo(0);
    t->replace("CODIGO", "Y");
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 3}));
    t->goTo(2);
    EXPECT_EQ(t->str("CODIGO"), "X    ");
}

TEST_F(TableBasics, FilterIsHonouredByFirstRecordSkipAndEnd) {
    dbf::Table* t = makeTable();
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("QTD", i);
    }
    t->setFilter([](const dbf::Table& r) { return int(r.num("QTD")) % 2 == 0; });
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 4, 6}));
    t->goBottom();
    EXPECT_EQ(t->recNo(), 6u);
    t->clearFilter();
    EXPECT_EQ(walk(*t).size(), 6u);
}

TEST_F(TableBasics, CreateReplacesTheFileAndRefusesABadFieldList) {
    dbf::Table* t = makeTable();
    ASSERT_TRUE(t->appendBlank());
    db_->closeAll();
    db_->create("C:\\WORK.DBF", {{"A", 'C', 3, 0}});
    dbf::Table* u = db_->use("C:\\WORK.DBF");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->recCount(), 0u);
    EXPECT_EQ(u->fields().size(), 1u);
    db_->closeAll();

    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    db_->create("C:\\BAD.DBF", {{"NUMERO", 'N', 3, 2}});
    EXPECT_FALSE(std::filesystem::exists(root_ / "BAD.DBF"));
    EXPECT_EQ(ui_.callsOf("error").size(), 1u);
}

TEST_F(TableBasics, WorkAreasByAlias) {
    db_->create("C:\\A.DBF", {{"X", 'C', 1, 0}});
    db_->create("C:\\B.DBF", {{"X", 'C', 1, 0}});
    ASSERT_NE(db_->use("C:\\A"), nullptr);
    ASSERT_NE(db_->use("C:\\B", "tmp"), nullptr);
    EXPECT_EQ(db_->aliases(), (std::vector<std::string>{"A", "TMP"}));
    EXPECT_EQ(db_->current()->alias(), "TMP");
    db_->select("a");
    EXPECT_EQ(db_->current()->alias(), "A");
    db_->closeCurrent();
    EXPECT_EQ(db_->current(), nullptr);
    EXPECT_EQ(db_->find("A"), nullptr);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Quit);
    EXPECT_THROW(db_->area("A"), rt::ProgramExit);
    db_->closeAll();
    EXPECT_TRUE(db_->aliases().empty());
}

}  // namespace

namespace {

// Fields named by position give what the same fields by name give; names are found in any case
// and with blanks around them; a position outside the fields is reported as an unknown name is.
TEST_F(TableBasics, FieldsByPositionAndNamesInAnyCase) {
    dbf::Table* t = makeTable();
    ASSERT_TRUE(t->appendBlank());
    const int codigo = t->fieldIndex("codigo"), valor = t->fieldIndex(" Valor "),
              emissao = t->fieldIndex("EMISSAO"), ativo = t->fieldIndex("aTiVo"),
              qtd = t->fieldIndex("QTD ");
    EXPECT_EQ(std::vector<int>({codigo, valor, emissao, ativo, qtd}),
              std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(t->fieldIndex("QT"), -1);
    EXPECT_EQ(t->fieldIndex("QTDE"), -1);

    t->replace(codigo, "ABCDEFG");
    EXPECT_EQ(t->str("CODIGO"), "ABCDE");
    t->replace(codigo, std::string("A1"));
    EXPECT_EQ(t->view(codigo), "A1   ");
    t->replace(valor, 1.005);
    EXPECT_EQ(t->str("VALOR"), "    1.01");
    EXPECT_DOUBLE_EQ(t->num(valor), 1.01);
    t->replace(qtd, 7);
    EXPECT_EQ(t->str("QTD"), "   7");
    t->replace(emissao, rt::Date::fromYmd(2014, 9, 19));
    EXPECT_EQ(t->str("EMISSAO"), "20140919");
    EXPECT_EQ(t->date(emissao), rt::Date::fromYmd(2014, 9, 19));
    t->replace(ativo, true);
    EXPECT_EQ(t->str("ATIVO"), "T");
    EXPECT_TRUE(t->logical(ativo));

    const std::string before = t->str("CODIGO") + t->str("VALOR");
    // As with an unknown name, the error cannot be passed over: the program ends.
    for (int i = 0; i < 3; ++i) ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_THROW(t->view(5), rt::ProgramExit);
    EXPECT_THROW(t->replace(-1, 2.5), rt::ProgramExit);
    EXPECT_THROW(t->replace("NADA", 2.5), rt::ProgramExit);
    EXPECT_EQ(t->str("CODIGO") + t->str("VALOR"), before);
    const auto errors = ui_.callsOf("error");
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& e : errors) EXPECT_EQ(e.error.description, "Variable does not exist");
}

}  // namespace

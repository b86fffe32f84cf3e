// Index orders seen through the table: the same-named index opened with the table, the list of
// index files, orders chosen by number, seeks, and indexes created here kept current while
// records are appended and assigned. Other programs read the result (Perl's XBase::Index).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dbf_fixture.h"
#include "platform/dbf/index_file.h"
#include "platform/dbf/table.h"
#include "platform/runtime/code_page.h"

namespace {

using dbf_test::DbfTest;

class TableOrders : public DbfTest {
  protected:
    // CLIENTES: CODIGO C6 filled in scrambled order, NOME C10, VALOR N8.2, DATA D.
    dbf::Table* clients(int count = 20) {
        db_->create("C:\\CLIENTES.DBF", {{"CODIGO", 'C', 6, 0},
                                         {"NOME", 'C', 10, 0},
                                         {"VALOR", 'N', 8, 2},
                                         {"DATA", 'D', 8, 0}});
        dbf::Table* t = db_->use("C:\\CLIENTES.DBF", "CLI", true);
        for (int i = 0; i < count; ++i) {
            int code = (i * 7) % count;  // scrambled
            EXPECT_TRUE(t->appendBlank());
            t->replace("CODIGO", "C" + std::to_string(100 + code));
            t->replace("NOME", "N" + std::to_string(count - i));
            t->replace("VALOR", code * 1.5);
            t->replace("DATA", rt::Date::fromYmd(2020, 1, 1 + code));
        }
        return t;
    }
    static dbf::IndexSpec byCode() {
        dbf::IndexSpec s;
        s.keyExpression = "CODIGO";
        s.keyType = 'C';
        s.keyLength = 6;
        s.key = [](const dbf::Table& t) { return dbf::KeyValue(t.str("CODIGO")); };
        return s;
    }
    static dbf::IndexSpec byValue() {
        dbf::IndexSpec s;
        s.keyExpression = "VALOR";
        s.keyType = 'N';
        s.keyLength = 8;
        s.key = [](const dbf::Table& t) { return dbf::KeyValue(t.num("VALOR")); };
        return s;
    }
    static std::vector<std::string> codes(dbf::Table& t) {
        std::vector<std::string> out;
        for (t.goTop(); !t.eof(); t.skip()) out.push_back(rt::trim(t.str("CODIGO")));
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(TableOrders, CreatedIndexControlsAtTheFirstRecordAndSeeks) {
    dbf::Table* t = clients();
    t->goTo(5);
    t->createIndex("C:\\CLIENTES", byCode());
    EXPECT_TRUE(std::filesystem::exists(root_ / "CLIENTES.cdx"));
    EXPECT_EQ(t->order(), 1);
    EXPECT_EQ(t->orderCount(), 1);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C100");
    std::vector<std::string> all = codes(*t);
    EXPECT_EQ(all, sorted(all));
    EXPECT_EQ(all.size(), 20u);

    EXPECT_TRUE(t->seek(std::string("C107")));
    EXPECT_TRUE(t->found());
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C107");
    t->skip();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C108");
    // a shorter key finds the first entry that begins with it
    EXPECT_TRUE(t->seek(std::string("C11")));
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C110");
    // not found: at the end, every field blank
    EXPECT_FALSE(t->seek(std::string("C1075")));
    EXPECT_FALSE(t->found());
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->isBlank("CODIGO"));
    EXPECT_EQ(t->num("VALOR"), 0);
    EXPECT_FALSE(t->seek(std::string("Z")));
    EXPECT_TRUE(t->eof());
    t->goBottom();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C119");
    t->skip(-1);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C118");
}

TEST_F(TableOrders, SeeksPassOverDeletedAndFilteredRecords) {
    dbf::Table* t = clients();
    t->createIndex("C:\\CLIENTES", byCode());
    ASSERT_TRUE(t->seek(std::string("C105")));
    t->deleteRecord();
    EXPECT_FALSE(t->seek(std::string("C105")));
    EXPECT_TRUE(t->eof());
    // a prefix seek goes on to the next entry that begins with the key
    EXPECT_TRUE(t->seek(std::string("C10")));
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C100");
    t->setFilter([](const dbf::Table& r) { return rt::trim(r.str("CODIGO")) > "C103"; });
    EXPECT_TRUE(t->seek(std::string("C10")));
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C104");
    t->skip();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C106");
    t->goTop();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C104");
}

// Seeks keep the leaves they decoded: a key changed, added or removed afterwards must be seen
// by the next seek on the same leaf.
TEST_F(TableOrders, SeeksSeeKeysChangedSinceTheLastSeek) {
    dbf::Table* t = clients(3000);  // several leaves
    t->createIndex("C:\\CLIENTES", byCode());
    for (const char* code : {"C1500", "C1501", "C3099", "C100"})
        ASSERT_TRUE(t->seek(std::string(code))) << code;
    t->replace("CODIGO", "C1500X");  // C100 becomes C1500X
    t->skip(0);
    EXPECT_FALSE(t->seek(std::string("C100 ")));
    ASSERT_TRUE(t->seek(std::string("C1500X")));
    EXPECT_EQ(rt::trim(t->str("NOME")), "N3000");
    ASSERT_TRUE(t->seek(std::string("C1501")));
    t->deleteRecord();
    EXPECT_FALSE(t->seek(std::string("C1501")));
    ASSERT_TRUE(t->appendBlank());
    t->replace("CODIGO", "C1501");
    t->replace("NOME", "NOVO");
    t->skip(0);
    ASSERT_TRUE(t->seek(std::string("C1501")));
    EXPECT_EQ(t->str("NOME"), "NOVO      ");
    ASSERT_TRUE(t->seek(std::string("C1500")));
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C1500");
    t->skip();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C1500X");
}

TEST_F(TableOrders, NumericAndDateKeys) {
    dbf::Table* t = clients();
    t->createIndex("C:\\VALOR", byValue());
    EXPECT_TRUE(t->seek(dbf::KeyValue(4.5)));
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C103");
    EXPECT_FALSE(t->seek(dbf::KeyValue(4.0)));
    EXPECT_TRUE(t->eof());
    dbf::IndexSpec byDate;
    byDate.keyExpression = "DATA";
    byDate.keyType = 'D';
    byDate.keyLength = 8;
    byDate.key = [](const dbf::Table& r) { return dbf::KeyValue(r.date("DATA")); };
    byDate.descending = true;
    t->createIndex("C:\\DATAS.CDX", byDate);
    t->goTop();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C119");
    EXPECT_TRUE(t->seek(dbf::KeyValue(rt::Date::fromYmd(2020, 1, 3))));
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C102");
    EXPECT_EQ(t->orderCount(), 2);
    t->setOrder(1);
    t->goTop();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C100");
    t->setOrder(0);
    t->goTop();
    EXPECT_EQ(t->recNo(), 1u);
}

TEST_F(TableOrders, AppendsAndAssignmentsKeepEveryOpenOrderCurrent) {
    dbf::Table* t = clients();
    t->createIndex("C:\\CODIGO", byCode());
    t->createIndex("C:\\VALOR", byValue());
    t->setOrder(1);
    ASSERT_TRUE(t->appendBlank());
    t->replace("CODIGO", "A000");
    t->replace("VALOR", 1000.0);
    ASSERT_TRUE(t->appendBlank());  // a blank key too
    ASSERT_TRUE(t->seek(std::string("C110")));
    t->replace("CODIGO", "Z999");  // the key of the current record changes
    t->replace("VALOR", -1.0);
    std::vector<std::string> all = codes(*t);
    ASSERT_EQ(all.size(), 22u);
    EXPECT_EQ(all.front(), "");
    EXPECT_EQ(all[1], "A000");
    EXPECT_EQ(all.back(), "Z999");
    EXPECT_EQ(all, sorted(all));
    EXPECT_FALSE(t->seek(std::string("C110")));
    EXPECT_TRUE(t->seek(std::string("Z999")));
    t->setOrder(2);
    t->goTop();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "Z999");
    t->goBottom();
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "A000");
    db_->closeAll();

    // Another program walks the tag in the order kept here.
    int status = -1;
    std::string out = dbf_test::perl(R"(
use XBase::Index;
my $i = XBase::Index->new('CODIGO.cdx', 'tag' => 'CODIGO', 'type' => 'char') or die XBase::Index->errstr;
$i->prepare_select;
my @k;
while (my @r = $i->fetch) { my $k = $r[0]; $k =~ s/[\s\0]+$//; push @k, "$k:$r[1]"; }
print join(',', @k[0..2], $k[-1]), "\n";
)",
                                     &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, ":22,A000:21,C100:1,Z999:11\n");
}

TEST_F(TableOrders, SameNamedIndexOpensWithTheTableInRecordOrder) {
    dbf::Table* t = clients(10);
    t->createIndex("C:\\CLIENTES.CDX", byCode());
    dbf::IndexSpec byName = byCode();
    byName.keyExpression = "NOME";
    byName.keyLength = 10;
    byName.tagName = "NOME";
    byName.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("NOME")); };
    t->createIndex("C:\\NOMES.CDX", byName);
    db_->closeAll();

    dbf::Table* u = db_->use("C:\\clientes.dbf", "", false);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->order(), 0);
    EXPECT_EQ(u->orderCount(), 1);
    EXPECT_EQ(u->recNo(), 1u);
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C100");  // record 1 holds code 0
    u->goTo(2);
    // Adding a file while none controls: its first order controls, at the first record.
    u->addIndex("C:\\NOMES");
    EXPECT_EQ(u->order(), 2);
    EXPECT_EQ(rt::trim(u->str("NOME")), "N1");
    EXPECT_EQ(u->recNo(), 10u);
    u->setOrder(1);
    u->goTop();
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C100");
    // Clearing the list and adding a file: its first order controls.
    u->clearIndexes();
    EXPECT_EQ(u->order(), 0);
    EXPECT_EQ(u->orderCount(), 0);
    u->addIndex("C:\\CLIENTES.CDX");
    EXPECT_EQ(u->order(), 1);
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C100");
    u->skip();
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C101");
    // An order that does not exist is an error; Default keeps the order in force.
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    u->setOrder(7);
    EXPECT_EQ(u->order(), 1);
}

TEST_F(TableOrders, AddingTheIndexOpenedWithTheTableMakesItControlWithoutASecondCopy) {
    dbf::Table* t = clients(10);
    t->createIndex("C:\\CLIENTES.CDX", byCode());
    db_->closeAll();
    dbf::Table* u = db_->use("C:\\CLIENTES.DBF");
    ASSERT_EQ(u->order(), 0);
    u->goTo(5);
    u->addIndex("C:\\clientes.cdx");
    EXPECT_EQ(u->orderCount(), 1);
    EXPECT_EQ(u->order(), 1);
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C100");
    // With an order in control already, adding it again changes nothing.
    u->skip(3);
    u->addIndex("C:\\CLIENTES");
    EXPECT_EQ(u->orderCount(), 1);
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C103");
}

TEST_F(TableOrders, AForeignOrderStopsWritesInsteadOfGoingStale) {
    dbf::Table* t = clients(5);
    t->createIndex("C:\\CLIENTES", byCode());
    db_->closeAll();
    // Reopened, the index's key is only an expression text here.
    dbf::Table* u = db_->use("C:\\CLIENTES");
    ASSERT_NE(u, nullptr);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_FALSE(u->appendBlank());
    EXPECT_EQ(u->recCount(), 5u);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    u->goTo(1);
    u->replace("CODIGO", "X");
    u->goTo(1);
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C100");
    auto errs = ui_.callsOf("error");
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].error.description, "Index cannot be kept current");
    EXPECT_NE(errs[0].error.fileName.find("CLIENTES.cdx"), std::string::npos);
    // Deleting changes no key and stays allowed; reading is unaffected.
    u->deleteRecord();
    u->setOrder(1);
    u->goTop();
    EXPECT_EQ(rt::trim(u->str("CODIGO")), "C101");
}

TEST_F(TableOrders, ReplacingATableOrAnIndexLeavesNoStaleIndexBehind) {
    dbf::Table* t = clients(5);
    t->createIndex("C:\\CLIENTES", byCode());
    // An index created again under the same name replaces the open one.
    dbf::IndexSpec again = byCode();
    again.descending = true;
    t->createIndex("C:\\CLIENTES.CDX", again);
    EXPECT_EQ(t->orderCount(), 1);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C104");
    db_->closeAll();
    db_->create("C:\\CLIENTES.DBF", {{"CODIGO", 'C', 6, 0}});
    EXPECT_FALSE(std::filesystem::exists(root_ / "CLIENTES.cdx"));
    dbf::Table* u = db_->use("C:\\CLIENTES.DBF");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->orderCount(), 0);
    EXPECT_TRUE(u->appendBlank());
}

TEST_F(TableOrders, ForConditionAndUniqueTagsHoldOnlyTheirRecords) {
    dbf::Table* t = clients(10);
    t->goTo(3);
    t->replace("CODIGO", "C101");  // a second record with the code of record 4
    dbf::IndexSpec spec = byCode();
    spec.unique = true;
    spec.forExpression = "VALOR < 9";
    spec.forCondition = [](const dbf::Table& r) { return r.num("VALOR") < 9; };
    t->createIndex("C:\\POUCOS", spec);
    // codes 100..105 have VALOR below 9; C101 twice, kept once (the first record)
    EXPECT_EQ(codes(*t), (std::vector<std::string>{"C100", "C101", "C102", "C103", "C105"}));
    EXPECT_TRUE(t->seek(std::string("C101")));
    EXPECT_EQ(t->recNo(), 3u);
    // A record assigned out of the condition leaves the index; one brought into it enters.
    t->replace("VALOR", 50.0);
    ASSERT_TRUE(t->seek(std::string("C108")) == false);
    t->goTo(1);
    t->replace("CODIGO", "C108");
    // As in FoxPro, the other C101 record does not take the place of the one that left.
    EXPECT_EQ(codes(*t), (std::vector<std::string>{"C102", "C103", "C105", "C108"}));
}

TEST_F(TableOrders, AForNotDeletedOrderFollowsDeletionsAsARebuildDoes) {
    dbf::Table* t = clients(12);
    db_->closeAll();
    t = db_->use("C:\\CLIENTES.DBF");  // shared: the changes go through the index lock too
    ASSERT_NE(t, nullptr);
    dbf::IndexSpec live = byCode();
    live.forExpression = "!DELETED()";
    live.forCondition = [](const dbf::Table& r) { return !r.deleted(); };
    t->createIndex("C:\\ATIVOS", live);
    auto change = [&](uint32_t recno, const std::function<void()>& what) {
        t->goTo(recno);
        ASSERT_TRUE(t->lockRecord());
        what();
        t->unlock();
    };
    change(3, [&] { t->deleteRecord(); });  // leaves the order
    change(5, [&] { t->deleteRecord(); });
    change(5, [&] { t->replace("CODIGO", "Z999"); });  // a deleted record changed: no stale key
    change(7, [&] { t->replace("CODIGO", "A000"); });
    change(7, [&] { t->deleteRecord(); });  // after a change of its key
    ASSERT_TRUE(t->appendBlank());
    t->replace("CODIGO", "C999");
    t->deleteRecord();  // appended and deleted before its keys were written
    t->unlock();
    db_->closeAll();

    t = db_->use("C:\\CLIENTES.DBF", "", true);
    t->createIndex("C:\\REFEITO", live);
    db_->closeAll();
    auto entries = [&](const std::string& file) {
        auto f = dbf::openCdx((root_ / file).string(), false, *errors_);
        std::vector<std::string> out;
        for (bool ok = f && f->order(0).first(); ok; ok = f->order(0).next())
            out.push_back(std::string(f->order(0).key()) + "/" +
                          std::to_string(f->order(0).recno()));
        return out;
    };
    const auto rebuilt = entries("REFEITO.cdx");
    EXPECT_EQ(rebuilt.size(), 9u);
    EXPECT_EQ(entries("ATIVOS.cdx"), rebuilt);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(TableOrders, ForwardAndBackwardStepsAgreeAnywhereInAnOrder) {
    dbf::Table* t = clients(300);
    t->createIndex("C:\\CLIENTES", byCode());
    db_->closeAll();
    t = db_->use("C:\\CLIENTES");  // a foreign order now: its key is only a text
    t->setOrder(1);
    std::vector<std::string> all = codes(*t);
    ASSERT_EQ(all.size(), 300u);
    ASSERT_EQ(all, sorted(all));
    // Steps of every size, forward and back, from every kind of position.
    std::vector<long> steps = {1, 1, 5, -1, -3, 70, -2, 1, 1, -64, 100, -1, 1, 30, -99, 1, 1, 1};
    long at = 0;
    t->goTop();
    for (long step : steps) {
        t->skip(step);
        at += step;
        ASSERT_EQ(rt::trim(t->str("CODIGO")), all[size_t(at)]) << "after a step of " << step;
    }
    // A seek in the middle of a walk, then on and back.
    t->skip(3);
    ASSERT_TRUE(t->seek(std::string("C250")));
    t->skip(-1);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C249");
    t->skip(2);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C251");
    // Near the end: past it, and back to the last entry.
    t->goBottom();
    t->skip(-5);
    t->skip(10);
    EXPECT_TRUE(t->eof());
    t->skip(-1);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), all.back());
    // Deleting records while walking forward hides them and keeps the walk going.
    std::vector<std::string> kept;
    int n = 0;
    for (t->goTop(); !t->eof(); t->skip()) {
        if (++n % 4 == 0)
            t->deleteRecord();
        else
            kept.push_back(rt::trim(t->str("CODIGO")));
    }
    EXPECT_EQ(codes(*t), kept);
    t->goBottom();
    t->skip(-1);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), kept[kept.size() - 2]);
}

TEST_F(TableOrders, AssigningTheKeyInTheMiddleOfAWalk) {
    dbf::Table* t = clients(100);
    t->createIndex("C:\\CLIENTES", byCode());
    t->goTop();
    t->skip(10);  // at C110
    t->replace("CODIGO", "C155X");
    t->skip();  // goes on from the record's new place
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C156");
    t->skip(-2);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C155");
}

TEST_F(TableOrders, CopiesFollowTheControllingOrder) {
    dbf::Table* t = clients(6);
    t->createIndex("C:\\CLIENTES", byCode());
    t->copyToText("C:\\OUT.TXT");
    std::string text = dbf_test::readFile(root_ / "OUT.TXT");
    ASSERT_EQ(text.size(), 6u * (6 + 10 + 8 + 8 + 2) + 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(text.substr(size_t(i) * 34, 4), "C10" + std::to_string(i));
    t->copyTo("C:\\COPIA");
    dbf::Table* c = db_->use("C:\\COPIA");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->orderCount(), 0);
    EXPECT_EQ(codes(*c),
              (std::vector<std::string>{"C100", "C101", "C102", "C103", "C104", "C105"}));
}

}  // namespace

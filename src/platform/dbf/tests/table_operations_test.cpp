// The table operations as the export and register code uses them, checked at their edges:
// where an open, a change of index list or order, a seek or a skip leaves the table, what a
// blank or assigned field reads, counts with deleted records, and what copies hold.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/dbf/index_file.h"
#include "platform/dbf/table.h"
#include "platform/runtime/code_page.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;

class TableOperations : public DbfTest {
  protected:
    // ITENS: CODIGO C6, VALOR N8.2, DATA D, ATIVO L; codes given in the order listed; the
    // records whose position is in `deleted` (1-based) are marked deleted.
    dbf::Table* items(const std::vector<std::string>& codes,
                      const std::vector<uint32_t>& deleted = {}, bool exclusive = true) {
        db_->create("C:\\ITENS.DBF", {{"CODIGO", 'C', 6, 0},
                                      {"VALOR", 'N', 8, 2},
                                      {"DATA", 'D', 8, 0},
                                      {"ATIVO", 'L', 1, 0}});
        dbf::Table* t = db_->use("C:\\ITENS.DBF", "", exclusive);
        if (!t) return nullptr;
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_TRUE(t->appendBlank());
            t->replace("CODIGO", codes[i]);
            t->replace("VALOR", double(i + 1));
            t->replace("DATA", rt::Date::fromYmd(2020, 1, int(i) + 1));
            t->replace("ATIVO", true);
        }
        for (uint32_t r : deleted) {
            t->goTo(r);
            t->deleteRecord();
        }
        t->unlock();
        return t;
    }
    static dbf::IndexSpec byCode(bool descending = false) {
        dbf::IndexSpec s;
        s.keyExpression = "CODIGO";
        s.keyType = 'C';
        s.keyLength = 6;
        s.descending = descending;
        s.key = [](const dbf::Table& t) { return dbf::KeyValue(t.str("CODIGO")); };
        return s;
    }
    static std::vector<std::string> walk(dbf::Table& t) {
        std::vector<std::string> out;
        for (t.goTop(); !t.eof(); t.skip()) out.push_back(rt::trim(t.str("CODIGO")));
        return out;
    }
    static void expectAtEndAndBlank(dbf::Table& t) {
        EXPECT_TRUE(t.eof());
        EXPECT_EQ(t.recNo(), t.recCount() + 1);
        EXPECT_EQ(t.str("CODIGO"), "      ");
        EXPECT_EQ(t.num("VALOR"), 0.0);
        EXPECT_TRUE(t.date("DATA").empty());
        EXPECT_FALSE(t.logical("ATIVO"));
    }
};

TEST_F(TableOperations, OpenStandsAtTheFirstVisibleRecordInRecordOrder) {
    dbf::Table* t = items({"B", "A", "C"}, {1});
    t->createIndex("C:\\ITENS", byCode());
    db_->closeAll();
    t = db_->use("C:\\ITENS.DBF");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->order(), 0);
    EXPECT_EQ(t->orderCount(), 1);
    EXPECT_EQ(t->recNo(), 2u);
    EXPECT_FALSE(t->eof());
    EXPECT_FALSE(t->bof());
}

TEST_F(TableOperations, ARefusedOpenOpensNothingAndTheNextOpenClearsTheFlag) {
    items({"A"}, {}, true);  // held exclusively by this run
    EXPECT_EQ(db_->use("C:\\ITENS.DBF", "OTHER"), nullptr);
    EXPECT_TRUE(db_->netErr());
    EXPECT_EQ(db_->find("OTHER"), nullptr);
    EXPECT_EQ(db_->aliases(), std::vector<std::string>{"ITENS"});
    EXPECT_TRUE(errorLines().empty());
    db_->create("C:\\OUTRA.DBF", {{"X", 'C', 1, 0}});
    ASSERT_NE(db_->use("C:\\OUTRA.DBF"), nullptr);
    EXPECT_FALSE(db_->netErr());
}

TEST_F(TableOperations, IndexListAndOrderNumbers) {
    dbf::Table* t = items({"B", "A", "C"});
    t->createIndex("C:\\DESC", byCode(true));
    EXPECT_EQ(walk(*t), (std::vector<std::string>{"C", "B", "A"}));
    t->goTo(2);
    t->clearIndexes();
    EXPECT_EQ(t->order(), 0);
    EXPECT_EQ(t->orderCount(), 0);
    EXPECT_EQ(t->recNo(), 2u);        // back to record order, the position kept
    t->createIndex("ASC", byCode());  // bare name: ".cdx" added; controls at the first record
    EXPECT_TRUE(std::filesystem::exists(root_ / "ASC.cdx") ||
                std::filesystem::exists(root_ / "ASC.CDX"));
    EXPECT_EQ(t->recNo(), 2u);
    EXPECT_EQ(t->order(), 1);
    t->clearIndexes();
    t->goTo(3);
    t->addIndex("C:\\DESC.CDX");  // nothing controls: its first order does, at its first record
    EXPECT_EQ(t->order(), 1);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "C");
    t->goTo(3);
    t->addIndex("C:\\ASC.CDX");  // an order already controls: it stays, the position too
    EXPECT_EQ(t->order(), 1);
    EXPECT_EQ(t->orderCount(), 2);
    EXPECT_EQ(t->recNo(), 3u);

    struct Case {
        int order;
        int expectOrder;
        std::vector<std::string> walk;
    } cases[] = {
        {2, 2, {"A", "B", "C"}},
        {0, 0, {"B", "A", "C"}},
        {1, 1, {"C", "B", "A"}},
    };
    for (const auto& c : cases) {
        t->setOrder(c.order);
        EXPECT_EQ(t->order(), c.expectOrder) << c.order;
        EXPECT_EQ(walk(*t), c.walk) << c.order;
    }
    // Choosing an order keeps the current record.
    t->goTo(2);
    t->setOrder(2);
    EXPECT_EQ(t->recNo(), 2u);
    t->setOrder(0);
    EXPECT_EQ(t->recNo(), 2u);
    t->setOrder(1);
    // A number that names no order is reported; Default keeps the order in force.
    for (int bad : {3, -1, 99}) {
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        t->setOrder(bad);
        EXPECT_EQ(t->order(), 1) << bad;
        EXPECT_EQ(walk(*t), (std::vector<std::string>{"C", "B", "A"})) << bad;
    }
    EXPECT_EQ(errorLines().size(), 3u);
}

TEST_F(TableOperations, CreatedIndexIsOneTagNamedAfterTheFile) {
    dbf::Table* t = items({"B", "A"});
    struct Case {
        std::string name;  // as given
        std::string file;  // on disk
        std::string tag;
    } cases[] = {
        {"temp50", "temp50.cdx", "TEMP50"},
        {"C:\\W1234.IDX", "W1234.IDX", "W1234"},
        {"C:\\LONGINDEXNAME", "LONGINDEXNAME.cdx", "LONGINDEXN"},
    };
    for (const auto& c : cases) {
        dbf_test::writeFile(root_ / c.file, "old contents, not an index");
        t->createIndex(c.name, byCode());
        EXPECT_EQ(walk(*t), (std::vector<std::string>{"A", "B"})) << c.name;
    }
    EXPECT_TRUE(errorLines().empty());
    db_->closeAll();
    for (const auto& c : cases) {
        auto cdx = dbf::openCdx((root_ / c.file).string(), false, *errors_);
        ASSERT_TRUE(cdx) << c.file;
        ASSERT_EQ(cdx->orderCount(), 1) << c.file;
        EXPECT_EQ(cdx->order(0).info().name, c.tag);
        EXPECT_EQ(cdx->order(0).info().keyExpression, "CODIGO");
    }
}

TEST_F(TableOperations, SeekFoundNotFoundPartialAndFiltered) {
    dbf::Table* t = items({"AB1", "AB2", "AC1", "B1", "AB3"}, {1});
    t->createIndex("C:\\ITENS", byCode());
    struct Case {
        std::string key;
        bool found;
        uint32_t recno;  // 0: at the end
    } cases[] = {
        {"AB", true, 2},  // first entry beginning with it, the deleted one passed over
        {"AB3", true, 5}, {"AB3   ", true, 5},
        {"A", true, 2},   {"AB4", false, 0},  // not found: at the end whatever the soft position
        {"ZZ", false, 0}, {"AB1", false, 0},  // only entry is deleted
        {"", true, 2},                        // empty key: the first entry
    };
    for (const auto& c : cases) {
        bool f = t->seek(dbf::KeyValue(c.key));
        EXPECT_EQ(f, c.found) << c.key;
        EXPECT_EQ(t->found(), c.found) << c.key;
        if (c.recno) {
            EXPECT_EQ(t->recNo(), c.recno) << c.key;
            EXPECT_FALSE(t->eof()) << c.key;
        } else {
            expectAtEndAndBlank(*t);
        }
    }
    t->setFilter([](const dbf::Table& r) { return r.num("VALOR") > 2.5; });
    EXPECT_TRUE(t->seek(dbf::KeyValue(std::string("AB"))));
    EXPECT_EQ(t->recNo(), 5u);
    EXPECT_FALSE(t->seek(dbf::KeyValue(std::string("AB2"))));
    expectAtEndAndBlank(*t);
}

TEST_F(TableOperations, SeekInAnEmptyOrderAndAppendUnderAFilter) {
    dbf::Table* t = items({});
    t->createIndex("C:\\ITENS", byCode());
    EXPECT_FALSE(t->seek(dbf::KeyValue(std::string("A"))));
    expectAtEndAndBlank(*t);
    // The appended record is current even where the filter would pass over it.
    t->setFilter([](const dbf::Table& r) { return !r.isBlank("CODIGO"); });
    ASSERT_TRUE(t->appendBlank());
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recNo(), 1u);
    t->replace("CODIGO", "K");
    EXPECT_TRUE(t->seek(dbf::KeyValue(std::string("K"))));
    EXPECT_EQ(t->recNo(), 1u);
}

TEST_F(TableOperations, SkipAtBothEndsPassesOverDeletedAndFiltered) {
    dbf::Table* t = items({"A", "B", "C", "D", "E"}, {1, 5});
    t->setFilter([](const dbf::Table& r) { return rt::trim(r.str("CODIGO")) != "D"; });
    t->goTop();
    EXPECT_EQ(t->recNo(), 2u);
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recNo(), 2u);
    t->skip();
    EXPECT_EQ(t->recNo(), 3u);
    t->skip();
    EXPECT_TRUE(t->eof());
    expectAtEndAndBlank(*t);
    t->skip(-1);
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recNo(), 3u);
    t->goBottom();
    EXPECT_EQ(t->recNo(), 3u);
    t->skip(5);
    EXPECT_TRUE(t->eof());
    t->goTop();
    t->skip(-5);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 2u);
    // Everything filtered out: top is the end, bof and eof both.
    t->setFilter([](const dbf::Table&) { return false; });
    t->goTop();
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    expectAtEndAndBlank(*t);
}

TEST_F(TableOperations, AppendIsBlankCurrentLockedAndCounted) {
    dbf::Table* t = items({"A", "B"}, {2}, false);
    netErr_.set();
    ASSERT_TRUE(t->appendBlank());
    EXPECT_FALSE(db_->netErr());
    EXPECT_EQ(t->recNo(), 3u);
    EXPECT_EQ(t->recCount(), 3u);
    for (const char* f : {"CODIGO", "VALOR", "DATA", "ATIVO"}) EXPECT_TRUE(t->isBlank(f)) << f;
    EXPECT_EQ(t->str("VALOR"), "        ");
    EXPECT_EQ(t->str("ATIVO"), " ");
    // The empty text and the empty date leave their fields blank.
    t->replace("CODIGO", "");
    t->replace("DATA", rt::Date());
    EXPECT_TRUE(t->isBlank("CODIGO"));
    EXPECT_TRUE(t->isBlank("DATA"));
    EXPECT_EQ(t->str("DATA"), "        ");
    t->replace("DATA", rt::Date::fromYmd(2014, 9, 19));
    t->replace("DATA", rt::Date());
    EXPECT_EQ(t->str("DATA"), "        ");
    EXPECT_TRUE(t->lockRecord());  // already held: still true
    t->unlock();
}

TEST_F(TableOperations, AnAppendStoppedByAnotherFailureLeavesNoRefusalStanding) {
    dbf::Table* t = items({"A"});
    t->createIndex("C:\\ITENS", byCode());
    db_->closeAll();
    t = db_->use("C:\\ITENS");  // the index's key is only an expression text here
    ASSERT_NE(t, nullptr);
    netErr_.set();  // left by an earlier refusal
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_FALSE(t->appendBlank());
    EXPECT_FALSE(db_->netErr());
    EXPECT_EQ(errorLines().size(), 1u);
}

TEST_F(TableOperations, AssignmentTable) {
    db_->create("C:\\NUM.DBF", {{"T", 'C', 4, 0},
                                {"A", 'N', 8, 2},
                                {"B", 'N', 3, 0},
                                {"C", 'N', 17, 2},
                                {"D", 'N', 20, 2}});
    dbf::Table* t = db_->use("C:\\NUM", "", true);
    ASSERT_TRUE(t->appendBlank());
    struct Case {
        const char* field;
        double value;
        const char* text;
    } cases[] = {
        {"A", 1.005, "    1.01"},
        {"A", 8.995, "    9.00"},
        {"A", -0.005, "   -0.01"},
        {"A", -0.004, "    0.00"},
        {"A", 0.0, "    0.00"},
        {"A", 0.5, "    0.50"},
        {"A", -1234.5, "-1234.50"},
        {"A", 99999.99, "99999.99"},
        {"B", 2.5, "  3"},
        {"B", -2.5, " -3"},
        {"B", 999, "999"},
        {"B", -99, "-99"},
        {"C", 1234.5, "          1234.50"},
        {"C", -1234.5, "         -1234.50"},
        {"C", -0.001, "             0.00"},
        {"D", 12345678901234567.0, "12345678901234570.00"},
        {"D", 0.1 + 0.2, "                0.30"},
    };
    for (const auto& c : cases) {
        t->replace(c.field, c.value);
        EXPECT_EQ(t->str(c.field), c.text) << c.field << " " << c.value;
    }
    EXPECT_TRUE(errorLines().empty());
    struct Text {
        const char* in;
        const char* stored;
    } texts[] = {{"AB", "AB  "}, {"ABCDEF", "ABCD"}, {" A ", " A  "}, {"ABCD", "ABCD"}};
    for (const auto& c : texts) {
        t->replace("T", std::string(c.in));
        EXPECT_EQ(t->str("T"), c.stored) << c.in;
    }
    // Too wide: the error dialog; its Default stores asterisks and the work goes on.
    for (double wide : {1000.0, -100.0, 999.5}) {
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        t->replace("B", wide);
        EXPECT_EQ(t->str("B"), "***") << wide;
    }
    EXPECT_EQ(errorLines().size(), 3u);
    t->replace("B", 7.0);
    EXPECT_EQ(t->str("B"), "  7");
}

TEST_F(TableOperations, LocksCountAndClose) {
    dbf::Table* t = items({"A", "B", "C"}, {2}, false);
    EXPECT_EQ(t->recCount(), 3u);
    t->goTo(1);
    EXPECT_TRUE(t->lockRecord());
    t->goTo(3);
    EXPECT_TRUE(t->lockRecord());
    EXPECT_TRUE(t->lockFile());
    t->unlock();
    // A second open of the same file in this run (another station) can now lock everything.
    dbf::Table* other = db_->use("C:\\ITENS.DBF", "OTHER");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->lockFile());
    EXPECT_FALSE(t->lockFile());
    t->goTo(1);
    EXPECT_FALSE(t->lockRecord());
    other->unlock();
    EXPECT_TRUE(t->lockRecord());
    t->unlock();
    db_->select("ITENS");
    db_->closeCurrent();
    EXPECT_EQ(db_->find("ITENS"), nullptr);
    EXPECT_NE(db_->find("OTHER"), nullptr);
    db_->closeAll();
    EXPECT_TRUE(db_->aliases().empty());
    EXPECT_EQ(db_->current(), nullptr);
}

TEST_F(TableOperations, CopyToTableBareNameVisibleRecordsCurrentOrderNoIndex) {
    dbf::Table* t = items({"C", "A", "B", "D"}, {4});
    t->createIndex("C:\\ITENS", byCode());
    t->goBottom();
    t->copyTo("COPIA");
    ASSERT_TRUE(std::filesystem::exists(root_ / "COPIA.dbf") ||
                std::filesystem::exists(root_ / "COPIA.DBF"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "COPIA.cdx"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "COPIA.CDX"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "COPIA.fpt"));
    dbf::Table* c = db_->use("C:\\COPIA");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->fields().size(), t->fields().size());
    for (size_t i = 0; i < c->fields().size(); ++i) {
        const auto &a = c->fields()[i], &b = t->fields()[i];
        EXPECT_EQ(a.name + a.type + std::to_string(a.length) + "." + std::to_string(a.decimals),
                  b.name + b.type + std::to_string(b.length) + "." + std::to_string(b.decimals));
    }
    EXPECT_EQ(c->orderCount(), 0);
    EXPECT_EQ(c->recCount(), 3u);
    EXPECT_EQ(walk(*c), (std::vector<std::string>{"A", "B", "C"}));
    c->goTo(1);
    EXPECT_EQ(c->num("VALOR"), 2.0);
    EXPECT_EQ(c->date("DATA"), rt::Date::fromYmd(2020, 1, 2));
    EXPECT_TRUE(c->logical("ATIVO"));
}

TEST_F(TableOperations, TextCopyConditionOrderReplaceAndEnd) {
    dbf::Table* t = items({"C", "A", "B"});
    t->createIndex("C:\\ITENS", byCode());
    std::filesystem::path out = root_ / "OUT.TXT";
    dbf_test::writeFile(out, std::string(1000, 'x'));
    t->copyToText("OUT.TXT", [](const dbf::Table& r) { return r.num("VALOR") != 2.0; });
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(readFile(out), std::string("B     ") + "    3.00" + "20200103" + "T\r\n" + "C     " +
                                 "    1.00" + "20200101" + "T\r\n\x1A");
    t->copyToText("OUT.TXT", [](const dbf::Table&) { return false; });
    EXPECT_EQ(readFile(out).size(), 0u);
}

}  // namespace

// Key types of tags that other programs wrote: a compound index does not record them, so the
// table settles them from the field a bare key expression names. An empty tag gives no keys to
// guess from; whole numbers can look like days and blank dates like zeros.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;

class ForeignTagKeyTypes : public DbfTest {
  protected:
    struct Row {
        rt::Date date;
        double value;
    };
    // T.DBF with the given rows, the tag on DATA in T.CDX (opened with the table) and the tag
    // on T->VALOR in VAL.CDX, both written here and then reopened as files of another program.
    dbf::Table* reopened(const std::vector<Row>& rows) {
        db_->create("C:\\T.DBF",
                    {{"CODIGO", 'C', 4, 0}, {"DATA", 'D', 8, 0}, {"VALOR", 'N', 12, 0}});
        dbf::Table* t = db_->use("C:\\T.DBF", "", true);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(t->appendBlank());
            t->replace("CODIGO", "R" + std::to_string(i + 1));
            if (!rows[i].date.empty()) t->replace("DATA", rows[i].date);
            t->replace("VALOR", rows[i].value);
        }
        dbf::IndexSpec byDate;
        byDate.keyExpression = "DATA";
        byDate.keyType = 'D';
        byDate.keyLength = 8;
        byDate.key = [](const dbf::Table& r) { return dbf::KeyValue(r.date("DATA")); };
        t->createIndex("C:\\T", byDate);
        dbf::IndexSpec byValue;
        byValue.keyExpression = "t->valor";
        byValue.keyType = 'N';
        byValue.keyLength = 8;
        byValue.key = [](const dbf::Table& r) { return dbf::KeyValue(r.num("VALOR")); };
        t->createIndex("C:\\VAL", byValue);
        db_->closeAll();
        t = db_->use("C:\\T.DBF");
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        t->addIndex("C:\\VAL");
        EXPECT_EQ(t->orderCount(), 2);
        return t;
    }
    // Record number a seek lands on, 0 when not found.
    static uint32_t seekIn(dbf::Table& t, int order, const dbf::KeyValue& key) {
        t.setOrder(order);
        return t.seek(key) ? t.recNo() : 0;
    }
};

TEST_F(ForeignTagKeyTypes, SeeksWithDatesAndNumbersInTagsOfEveryContent) {
    const rt::Date d1 = rt::Date::fromYmd(2024, 5, 1), d2 = rt::Date::fromYmd(1999, 12, 31);
    struct Case {
        const char* what;
        std::vector<Row> rows;
        rt::Date date;       // sought in the DATA tag
        uint32_t dateRecno;  // 0: not found
        double value;        // sought in the VALOR tag
        uint32_t valueRecno;
    };
    const std::vector<Case> cases = {
        {"empty tags", {}, d1, 0, 5, 0},
        {"whole numbers in the range of days, blank dates",
         {{{}, 2459002}, {{}, 2459000}, {{}, 2459001}},
         {},
         1,
         2459001,
         3},
        {"dates and numbers", {{d1, -3.0}, {d2, 7}, {d1, 12}}, d2, 2, 12, 3},
        {"a date and a number not there",
         {{d1, -3.0}, {d2, 7}},
         rt::Date::fromYmd(2000, 1, 1),
         0,
         8,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dbf::Table* t = reopened(c.rows);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(seekIn(*t, 1, c.date), c.dateRecno);
        EXPECT_EQ(seekIn(*t, 2, c.value), c.valueRecno);
        if (!c.valueRecno) {
            EXPECT_TRUE(t->eof());
        }
        EXPECT_EQ(errorLines(), std::vector<std::string>{});
        // The walks in key order agree with the types.
        t->setOrder(2);
        double last = -1e300;
        for (t->goTop(); !t->eof(); t->skip()) {
            EXPECT_GE(t->num("VALOR"), last);
            last = t->num("VALOR");
        }
        db_->closeAll();
    }
}

}  // namespace

// Tables and memo files exchanged with independent readers and writers: Debian's python3-dbf,
// python3-dbfread and Perl's XBase read what the engine writes, and the engine reads what
// python3-dbf writes.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::python;

class SharedWithOtherPrograms : public DbfTest {};

TEST_F(SharedWithOtherPrograms, ReadsAFoxProTableWithMemosWrittenByPythonDbf) {
    int status = -1;
    std::string out = python(R"(
import dbf, datetime
t = dbf.Table('PEOPLE.DBF', 'NOME C(10); VALOR N(8,2); DATA D; ATIVO L; OBS M; QTD N(5,0)', dbf_type='fp')
t.open(dbf.READ_WRITE)
t.append(('Ana', 1.5, datetime.date(2014,9,19), True, 'memo one', 7))
t.append(('Bia', -2.25, None, False, 'gone', 8))
t.append(('Cid', 3, datetime.date(2020,1,2), False, 'x'*1000 + '\r\n' + 'y'*300, -12))
t.append(('Dani', 0, None, True, '', 0))
dbf.delete(t[1])
t.close()
print('ok')
)",
                             &status);
    ASSERT_EQ(status, 0) << out;
    dbf::Table* t = db_->use("C:\\people");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recCount(), 4u);
    std::vector<std::string> rows;
    for (t->goTop(); !t->eof(); t->skip()) {
        rows.push_back(t->str("NOME") + "|" + std::to_string(t->num("VALOR")) + "|" +
                       t->date("DATA").dtos() + "|" + (t->logical("ATIVO") ? "T" : "F") + "|" +
                       std::to_string(t->memo("OBS").size()) + "|" +
                       std::to_string(int(t->num("QTD"))));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Ana       |1.500000|20140919|T|8|7",
                                              "Cid       |3.000000|20200102|F|1302|-12",
                                              "Dani      |0.000000|        |T|0|0"}));
    t->goTo(3);
    EXPECT_EQ(t->memo("OBS"), std::string(1000, 'x') + "\r\n" + std::string(300, 'y'));
    // Writing into the other program's table: a memo grows, a record is added.
    ASSERT_TRUE(t->lockRecord());
    t->replaceMemo("OBS", "novo texto");
    ASSERT_TRUE(t->appendBlank());
    t->replace("NOME", "Edu");
    t->replaceMemo("OBS", std::string(200, 'z'));
    db_->closeAll();
    out = python(R"(
import dbf
t = dbf.Table('PEOPLE.DBF'); t.open()
for r in t:
    print(r.nome.strip(), dbf.is_deleted(r), len(r.obs), r.obs[:10].strip())
t.close()
)",
                 &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              "Ana False 8 memo one\nBia True 4 gone\nCid False 10 novo texto\nDani False 0 \nEdu "
              "False 200 zzzzzzzzzz\n");
}

TEST_F(SharedWithOtherPrograms, TablesAndMemosWrittenHereAreReadByDbfreadAndPythonDbf) {
    db_->create("C:\\OURS.DBF", {{"CODIGO", 'C', 6, 0},
                                 {"VALOR", 'N', 12, 2},
                                 {"DATA", 'D', 8, 0},
                                 {"ATIVO", 'L', 1, 0},
                                 {"OBS", 'M', 10, 0},
                                 {"QTD", 'N', 6, 0}});
    dbf::Table* t = db_->use("C:\\OURS.DBF", "", true);
    ASSERT_NE(t, nullptr);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("CODIGO", "C" + std::to_string(i));
        t->replace("VALOR", i * 1000.005);
        t->replace("DATA", rt::Date::fromYmd(2020, i, 28));
        t->replace("ATIVO", i % 2 == 0);
        t->replaceMemo("OBS", std::string(size_t(i) * 100, char('a' + i)));
        t->replace("QTD", -i);
    }
    t->goTo(2);
    t->deleteRecord();
    t->copyTo("C:\\COPIA.DBF");
    db_->closeAll();

    const std::string readBoth = R"(
import dbfread, dbf
for name in ('OURS.DBF', 'COPIA.DBF'):
    rows = list(dbfread.DBF(name, ignore_missing_memofile=False))
    print(name, len(rows))
    for r in rows:
        print(r['CODIGO'], r['VALOR'], r['DATA'], r['ATIVO'], len(r['OBS']), r['OBS'][:3], r['QTD'])
    t = dbf.Table(name); t.open()
    print('dbf', len(t), [dbf.is_deleted(r) for r in t])
    t.close()
)";
    int status = -1;
    std::string out = python(readBoth, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              "OURS.DBF 3\n"
              "C1 1000.01 2020-01-28 False 100 bbb -1\n"
              "C3 3000.02 2020-03-28 False 300 ddd -3\n"
              "C4 4000.02 2020-04-28 True 400 eee -4\n"
              "dbf 4 [False, True, False, False]\n"
              "COPIA.DBF 3\n"
              "C1 1000.01 2020-01-28 False 100 bbb -1\n"
              "C3 3000.02 2020-03-28 False 300 ddd -3\n"
              "C4 4000.02 2020-04-28 True 400 eee -4\n"
              "dbf 3 [False, False, False]\n");
}

TEST_F(SharedWithOtherPrograms, VisualFoxProBinaryTypesAreReadSafely) {
    int status = -1;
    std::string out = python(R"(
import dbf, datetime
t = dbf.Table('VFP.DBF', 'NOME C(10); N I; B B; Y Y; T T; OBS M; NUL C(3) NULL', dbf_type='vfp')
t.open(dbf.READ_WRITE)
t.append(('x', -5, 1.5, 2.25, datetime.datetime(2020,1,2,3,4,5), 'memo de vfp', None))
t.append(('y', 7, -0.125, 1000, None, '', 'abc'))
t.close()
)",
                             &status);
    ASSERT_EQ(status, 0) << out;
    dbf::Table* t = db_->use("C:\\VFP.DBF");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recCount(), 2u);
    EXPECT_EQ(t->num("N"), -5);
    EXPECT_EQ(t->num("B"), 1.5);
    EXPECT_EQ(t->num("Y"), 2.25);
    EXPECT_EQ(t->date("T"), rt::Date::fromYmd(2020, 1, 2));
    EXPECT_EQ(t->memo("OBS"), "memo de vfp");
    t->skip();
    EXPECT_EQ(t->num("N"), 7);
    EXPECT_EQ(t->num("Y"), 1000);
    EXPECT_TRUE(t->date("T").empty());
    EXPECT_EQ(t->str("NUL"), "abc");
    EXPECT_EQ(t->memo("OBS"), "");
    // Copies keep every field as stored, the system field of null flags included.
    t->copyTo("C:\\VFPCOPIA");
    db_->closeAll();
    out = python(R"(
import dbf
t = dbf.Table('VFPCOPIA.dbf'); t.open()
for r in t: print(r.nome.strip(), r.n, r.b, r.y, r.t, repr(r.obs), repr(r.nul))
t.close()
)",
                 &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              "x -5 1.5 2.2500 2020-01-02 03:04:05 'memo de vfp' '   '\ny 7 -0.125 1000.0000 None "
              "'' 'abc'\n");
}

TEST_F(SharedWithOtherPrograms, PerlXBaseReadsTablesAndMemosWrittenHere) {
    db_->create(
        "C:\\PERL.DBF",
        {{"NOME", 'C', 8, 0}, {"VALOR", 'N', 9, 2}, {"DATA", 'D', 8, 0}, {"OBS", 'M', 10, 0}});
    dbf::Table* t = db_->use("C:\\PERL.DBF", "", true);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("NOME", "P" + std::to_string(i));
        t->replace("VALOR", -i * 2.5);
        t->replace("DATA", rt::Date::fromYmd(2024, 2, 26 + i));
        t->replaceMemo("OBS", std::string(size_t(i) * 40, char('o' + i)));
    }
    t->goTo(2);
    t->deleteRecord();
    db_->closeAll();
    int status = -1;
    std::string out = dbf_test::perl(R"(
use XBase;
my $t = XBase->new('PERL.DBF') or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($del, $nome, $valor, $data, $obs) = $t->get_record($i, 'NOME', 'VALOR', 'DATA', 'OBS');
    print join('|', $del, $nome, $valor, $data, length($obs)), "\n";
}
)",
                                     &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "0|P1|-2.5|20240227|40\n1|P2|-5|20240228|80\n0|P3|-7.5|20240229|120\n");
}

TEST_F(SharedWithOtherPrograms, BlankFieldsAreReadAsEmptyByDbfread) {
    db_->create("C:\\BLANK.DBF",
                {{"C", 'C', 3, 0}, {"N", 'N', 5, 1}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}});
    dbf::Table* t = db_->use("C:\\BLANK.DBF");
    ASSERT_TRUE(t->appendBlank());
    db_->closeAll();
    int status = -1;
    std::string out = python(R"(
import dbfread
for r in dbfread.DBF('BLANK.DBF'):
    print(repr(r['C']), r['N'], r['D'], r['L'])
)",
                             &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "'' None None None\n");
}

}  // namespace

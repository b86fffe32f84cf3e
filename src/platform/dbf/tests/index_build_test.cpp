// Indexes built through the table: keys read straight from the records agree with the key
// functions whatever the expression, a build that cannot be written leaves the old index whole
// and in use, and keys come out the same whatever the workstation's locale.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <functional>

#include "dbf_fixture.h"
#include "platform/dbf/index_file.h"
#include "platform/dbf/table.h"
#include "platform/runtime/code_page.h"
#include "support/command_output.h"
#include "support/file_size_limit.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;
namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, uint32_t>>;

class IndexBuild : public DbfTest {
  protected:
    // ITENS: CODIGO C6, NOME C10, VALOR N9.2, DATA D; some fields blank, some records deleted.
    dbf::Table* items(int count) {
        db_->create("C:\\ITENS.DBF", {{"CODIGO", 'C', 6, 0},
                                      {"NOME", 'C', 10, 0},
                                      {"VALOR", 'N', 9, 2},
                                      {"DATA", 'D', 8, 0}});
        dbf::Table* t = db_->use("C:\\ITENS.DBF", "ITE", true);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(t->appendBlank());
            const int code = (i * 37) % count;
            if (i % 11 != 3) t->replace("CODIGO", "C" + std::to_string(100 + code));
            t->replace("NOME", std::string(i % 3 ? "ana" : "Bruno ") + std::to_string(i % 7));
            if (i % 5) t->replace("VALOR", (code % 13) * 12.5 - 40.25);
            if (i % 4) t->replace("DATA", rt::Date::fromYmd(2020, 1 + i % 12, 1 + i % 28));
            if (i % 9 == 4) t->deleteRecord();
        }
        return t;
    }
    static dbf::IndexSpec spec(const std::string& expression, char type, int length,
                               std::function<dbf::KeyValue(const dbf::Table&)> key) {
        dbf::IndexSpec s;
        s.keyExpression = expression;
        s.keyType = type;
        s.keyLength = length;
        s.key = std::move(key);
        return s;
    }
    // Every entry of the file's one tag, in its order (the tag's keys of type `type`).
    static Entries entriesOf(const std::string& hostPath, char type) {
        testing_support::FakeUi ui;
        rt::ErrorHandler errors(ui);
        auto f = dbf::openCdx(hostPath, false, errors);
        Entries out;
        if (!f) return out;
        auto& o = f->order(0);
        o.setKeyType(type);
        for (bool ok = o.first(); ok; ok = o.next())
            out.emplace_back(std::string(o.key()), o.recno());
        return out;
    }
    // The entries the key function gives for every record the FOR condition keeps.
    static Entries expected(dbf::Table& t, const dbf::IndexSpec& s) {
        Entries out;
        for (uint32_t r = 1; r <= t.recCount(); ++r) {
            t.goTo(r);
            if (s.forCondition && !s.forCondition(t)) continue;
            const dbf::KeyValue v = s.key(t);
            std::string k =
                s.keyType == 'C' ? std::get<std::string>(v) : dbf::encodeKey(v, s.keyType, 8);
            if (s.keyType == 'C') k.resize(size_t(s.keyLength), ' ');
            out.emplace_back(k, r);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(IndexBuild, KeysReadFromTheRecordsAreTheKeyFunctionsKeys) {
    dbf::Table* t = items(500);
    auto field = [](const char* name) {
        return [name](const dbf::Table& r) { return dbf::KeyValue(r.str(name)); };
    };
    std::vector<std::pair<std::string, dbf::IndexSpec>> cases = {
        {"one field", spec("CODIGO", 'C', 6, field("CODIGO"))},
        {"two fields",
         spec("CODIGO+NOME", 'C', 16,
              [](const dbf::Table& r) { return dbf::KeyValue(r.str("CODIGO") + r.str("NOME")); })},
        {"cut to the key length", spec("NOME + CODIGO", 'C', 12,
                                       [](const dbf::Table& r) {
                                           return dbf::KeyValue(
                                               (r.str("NOME") + r.str("CODIGO")).substr(0, 12));
                                       })},
        {"padded, alias, lower case", spec("ite->codigo", 'C', 9, field("CODIGO"))},
        {"a number",
         spec("VALOR", 'N', 8, [](const dbf::Table& r) { return dbf::KeyValue(r.num("VALOR")); })},
        {"a date",
         spec("DATA", 'D', 8, [](const dbf::Table& r) { return dbf::KeyValue(r.date("DATA")); })},
        {"a function",
         spec("UPPER(NOME)", 'C', 10,
              [](const dbf::Table& r) { return dbf::KeyValue(rt::upperAscii(r.str("NOME"))); })},
    };
    dbf::IndexSpec filtered = spec("CODIGO", 'C', 6, field("CODIGO"));
    filtered.forExpression = "VALOR>0";
    filtered.forCondition = [](const dbf::Table& r) { return r.num("VALOR") > 0; };
    cases.emplace_back("a FOR condition", filtered);
    dbf::IndexSpec unique = spec("NOME", 'C', 10, field("NOME"));
    unique.unique = true;
    cases.emplace_back("unique", unique);

    for (const auto& [name, s] : cases) {
        SCOPED_TRACE(name);
        t->createIndex("C:\\ITENS", s);
        Entries want = expected(*t, s);
        if (s.unique) {
            Entries firsts;
            for (const auto& e : want)
                if (firsts.empty() || firsts.back().first != e.first) firsts.push_back(e);
            want = firsts;
        }
        EXPECT_EQ(entriesOf((root_ / "ITENS.cdx").string(), s.keyType), want);
    }
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(IndexBuild, AFailedWriteLeavesTheOldIndexWholeAndInUse) {
    dbf::Table* t = items(3000);
    t->createIndex("C:\\ITENS", spec("CODIGO", 'C', 6, [](const dbf::Table& r) {
                       return dbf::KeyValue(r.str("CODIGO"));
                   }));
    t->goTop();
    const std::string first = t->str("CODIGO");  // the first visible record in code order
    db_->closeAll();
    const fs::path cdx = root_ / "ITENS.cdx";
    const std::string before = readFile(cdx);
    ASSERT_GT(before.size(), 8192u);

    // Files cannot grow past 8 KB: the new index fails to be written, as on a full disk.
    const int status = testing_support::runWithFileSizeLimit(8192, [&] {
        dbf::Table* t = db_->use("C:\\ITENS.DBF", "ITE", true);
        if (!t) _exit(10);
        ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
        t->createIndex("C:\\ITENS", spec("NOME", 'C', 10, [](const dbf::Table& r) {
                           return dbf::KeyValue(r.str("NOME"));
                       }));
        const auto errors = ui_.callsOf("error");
        if (errors.size() != 1) _exit(11);
        // A file-size limit is not mended by trying again: Default or Quit only.
        const rt::Error& e = errors[0].error;
        if (e.genCode != rt::gencode::kWrite || e.canRetry || !e.canDefault || e.osCode != EFBIG)
            _exit(12);
        // The old index is still the table's, and current.
        t->setOrder(1);
        if (!t->seek(first) || t->str("CODIGO") != first) _exit(13);
        db_->closeAll();
    });
    EXPECT_EQ(status, 0);

    EXPECT_TRUE(readFile(cdx) == before) << "the old index is not as it was";
    for (const auto& f : fs::directory_iterator(root_))
        EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
    dbf::Table* again = db_->use("C:\\ITENS.DBF", "ITE", true);
    ASSERT_NE(again, nullptr);
    again->setOrder(1);
    EXPECT_TRUE(again->seek(first));
    EXPECT_TRUE(errorLines().empty());
}

// The GUI takes the workstation's locale: in a Brazilian one the decimal point is a comma, and
// the C library's number reading stops at the point.
class BrazilianLocale {
  public:
    BrazilianLocale() {
        if (std::setlocale(LC_ALL, "pt_BR.UTF-8")) return;
        // Not installed: made for this test alone, where localedef is at hand.
        dir_ = fs::temp_directory_path() / ("locale_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        int status = 0;
        testing_support::commandOutput(
            "localedef -i pt_BR -c -f UTF-8 '" + (dir_ / "pt_BR.UTF-8").string() + "'", &status);
        ::setenv("LOCPATH", dir_.c_str(), 1);
        std::setlocale(LC_ALL, "pt_BR.UTF-8");
    }
    ~BrazilianLocale() {
        std::setlocale(LC_ALL, "C");
        if (!dir_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }
    // The C library reads "12.50" as 12 here.
    static bool inForce() { return std::strtod("12.50", nullptr) == 12.0; }

  private:
    fs::path dir_;
};

TEST_F(IndexBuild, KeysAndNumericBuildsIgnoreTheWorkstationsLocale) {
    dbf::Table* t = items(60);
    BrazilianLocale brazil;
    if (!BrazilianLocale::inForce()) GTEST_SKIP() << "no pt_BR.UTF-8 locale could be had";

    EXPECT_EQ(dbf::encodeKey(std::string("12.50"), 'N', 8), dbf::encodeKey(12.5, 'N', 8));
    EXPECT_EQ(dbf::encodeKey(std::string(" -40.25"), 'N', 8), dbf::encodeKey(-40.25, 'N', 8));
    EXPECT_EQ(dbf::keyTypeOfExpression("valor", 8, t->fields()), 'N');

    // Built from the field itself and from a key function that gives the field's text.
    const std::vector<dbf::IndexSpec> specs = {
        spec("VALOR", 'N', 8, [](const dbf::Table& r) { return dbf::KeyValue(r.num("VALOR")); }),
        spec("VAL(VALOR)", 'N', 8,
             [](const dbf::Table& r) { return dbf::KeyValue(r.str("VALOR")); }),
    };
    for (const dbf::IndexSpec& s : specs) {
        SCOPED_TRACE(s.keyExpression);
        t->createIndex("C:\\VALORES", s);
        for (const auto& [key, recno] : entriesOf((root_ / "VALORES.cdx").string(), 'N')) {
            t->goTo(recno);
            EXPECT_EQ(dbf::decodeNumericKey(key), t->num("VALOR")) << recno;
        }
        EXPECT_TRUE(t->seek(dbf::KeyValue(-27.75)));
        EXPECT_EQ(t->num("VALOR"), -27.75);
    }
    EXPECT_TRUE(errorLines().empty());
}

}  // namespace

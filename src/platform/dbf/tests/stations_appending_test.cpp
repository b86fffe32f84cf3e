// Several stations on one shared table, each a process of its own: appends from all of them at
// once with the index kept current, a station that changes a record and closes meanwhile, one
// that seeks what the others wrote, and opens made while another station appends. Afterwards every record is there once, the header
// counts them all and the index holds exactly what a rebuild would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "cdx_tree_check.h"
#include "dbf_fixture.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_impl.h"
#include "platform/os/share_lock.h"
#include "platform/runtime/code_page.h"
#include "stations_test_support.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::startProcess;
using dbf_test::Station;
using dbf_test::waitProcess;

constexpr int kAppenders = 4;
constexpr int kAppends = 2000;
constexpr int kRepetitions = 10;

// Keys spread over the whole tree, so that every station changes pages all over it.
std::string codeOf(int station, int seq) {
    uint32_t h = uint32_t(station * 100003 + seq) * 2654435761u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X%c", h, char('A' + station));
    return buf;
}

dbf::KeyValue codigoKey(const dbf::Table& t) {
    return dbf::KeyValue(t.str("CODIGO"));
}

uint32_t headerCount(const std::string& bytes) {
    return uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 |
           uint32_t(uint8_t(bytes[7])) << 24;
}

class StationsAppending : public DbfTest {
  protected:
    void makeTable(bool withIndex) {
        std::filesystem::remove(root_ / "T.CDX");
        db_->create("C:\\T.DBF", {{"CODIGO", 'C', 10, 0},
                                  {"STATION", 'C', 1, 0},
                                  {"SEQ", 'N', 6, 0},
                                  {"NOTA", 'C', 10, 0}});
        if (!withIndex) return;
        dbf::Table* t = db_->use("C:\\T.DBF", "", true);
        ASSERT_NE(t, nullptr);
        dbf::IndexSpec spec;
        spec.keyExpression = "CODIGO";
        spec.keyLength = 10;
        spec.key = codigoKey;
        t->createIndex("C:\\T.CDX", spec);
        db_->closeAll();
    }

    // A station that opens the table shared with its index kept current.
    static dbf::Table* openShared(Station& s, const std::string& alias = "") {
        dbf::Table* t = s.db->use("C:\\T.DBF", alias);
        if (t && t->orderCount() > 0) t->impl().bindOrderKey(1, codigoKey);
        return t;
    }

    pid_t startAppender(int station, int appends) {
        const auto root = root_;
        return startProcess([=] {
            Station s(root);
            dbf::Table* t = openShared(s);
            if (!t) return 1;
            for (int seq = 1; seq <= appends; ++seq) {
                while (!t->appendBlank()) {
                    // Refused (the network-error flag): another station kept the header lock.
                }
                t->replace("CODIGO", codeOf(station, seq));
                t->replace("STATION", std::string(1, char('A' + station)));
                t->replace("SEQ", seq);
            }
            t->unlock();
            s.db->closeAll();
            return 0;
        });
    }

    // A station that, until the file DONE appears, opens the table, changes a record it can
    // lock and closes again: its close must leave the others' appends counted.
    pid_t startCloser() {
        const auto root = root_;
        return startProcess([=] {
            Station s(root);
            for (int round = 0; !std::filesystem::exists(root / "DONE") && round < 100000;
                 ++round) {
                dbf::Table* t = openShared(s, "C");
                if (!t) return 1;
                const uint32_t n = t->recCount();
                if (n > 0) {
                    t->goTo(1 + uint32_t(round * 7919) % n);
                    if (t->lockRecord()) t->replace("NOTA", "fechou" + std::to_string(round % 100));
                }
                s.db->close("C");
            }
            return 0;
        });
    }

    // A station that, until the file DONE appears, reads a record written by another station
    // and seeks its code: a key whose record is there is always found, on that record.
    pid_t startSeeker() {
        const auto root = root_;
        return startProcess([=] {
            Station s(root);
            dbf::Table* t = openShared(s);
            if (!t) return 1;
            t->setOrder(1);
            for (uint32_t round = 1; !std::filesystem::exists(root / "DONE"); ++round) {
                const uint32_t n = t->recCount();
                if (n == 0) continue;
                const uint32_t r = 1 + (round * 7919u) % n;
                t->goTo(r);
                const std::string code = rt::trim(t->str("CODIGO"));
                if (code.empty()) continue;  // appended, its fields not yet written
                if (!t->seek(code) || t->recNo() != r) {
                    std::fprintf(stderr, "seek of %s (record %u) found record %u\n", code.c_str(),
                                 r, t->recNo());
                    return 5;
                }
            }
            return 0;
        });
    }

    // Every record once, counted by the header, and the index as a rebuild makes it (checked by
    // a reader written apart from the engine).
    void expectEveryRecordOnceAndTheIndexRebuilt(int appenders, int appends, bool perlToo) {
        const std::string bytes = dbf_test::readFile(root_ / "T.DBF");
        EXPECT_EQ(headerCount(bytes), uint32_t(appenders * appends));
        dbf::Table* t = db_->use("C:\\T.DBF", "", true);
        ASSERT_NE(t, nullptr);
        t->setOrder(0);
        EXPECT_EQ(t->recCount(), uint32_t(appenders * appends));
        std::set<std::pair<int, int>> seen;
        std::vector<std::pair<std::string, uint32_t>> rebuilt;
        int bad = 0;
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            const int station = t->str("STATION")[0] - 'A';
            const int seq = int(t->num("SEQ"));
            const std::string code = t->str("CODIGO");
            if (station < 0 || station >= appenders || seq < 1 || seq > appends ||
                rt::trim(code) != codeOf(station, seq) || !seen.insert({station, seq}).second)
                ++bad;
            rebuilt.emplace_back(code, r);
        }
        db_->closeAll();
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(seen.size(), size_t(appenders * appends));
        std::sort(rebuilt.begin(), rebuilt.end());
        cdxtest::TreeCheck check((root_ / "T.CDX").string());
        EXPECT_EQ(check.check(), "");
        EXPECT_TRUE(check.entries == rebuilt) << check.entries.size() << " entries in the index";
        if (perlToo && std::system("/usr/bin/perl -MXBase::Index -e1 >/dev/null 2>&1") == 0) {
            // Perl's XBase::Index walks the tag as another program would.
            int status = -1;
            std::string script =
                "use XBase::Index;\n"
                "my $i = XBase::Index->new('T.CDX', tag => 'T', type => 'C')"
                " or die;\n$i->prepare_select;\n"
                "while (my ($k, $r) = $i->fetch) { print \"$r\\n\" }\n";
            const std::string walk = dbf_test::perl(script, &status);
            ASSERT_EQ(status, 0) << walk;
            std::string want;
            for (auto& [k, r] : rebuilt) want += std::to_string(r) + "\n";
            EXPECT_TRUE(walk == want) << "XBase::Index walks the tag otherwise";
        }
    }
};

TEST_F(StationsAppending, FourStationsAppendingAtOnceWithOneClosingLoseNothing) {
    const auto start = std::chrono::steady_clock::now();
    for (int rep = 0; rep < kRepetitions; ++rep) {
        SCOPED_TRACE("repetition " + std::to_string(rep + 1));
        makeTable(true);
        std::filesystem::remove(root_ / "DONE");
        const pid_t closer = startCloser();
        const pid_t seeker = startSeeker();
        std::vector<pid_t> appenders;
        for (int s = 0; s < kAppenders; ++s) appenders.push_back(startAppender(s, kAppends));
        for (pid_t p : appenders) EXPECT_EQ(waitProcess(p), 0);
        dbf_test::writeFile(root_ / "DONE", "");
        EXPECT_EQ(waitProcess(closer), 0);
        EXPECT_EQ(waitProcess(seeker), 0);
        expectEveryRecordOnceAndTheIndexRebuilt(kAppenders, kAppends, rep == 0);
        if (HasFailure()) break;
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
}

TEST_F(StationsAppending, AStationClosingAfterAnotherAppendedKeepsTheirRecordsCounted) {
    makeTable(false);
    dbf::Table* a = db_->use("C:\\T.DBF");
    ASSERT_TRUE(a->appendBlank());
    a->replace("CODIGO", "PRIMEIRO");
    a->unlock();
    // Station A changes its record and keeps the table open; station B appends three records.
    a->goTo(1);
    ASSERT_TRUE(a->lockRecord());
    a->replace("NOTA", "de A");
    a->unlock();
    const auto root = root_;
    ASSERT_EQ(waitProcess(startProcess([=] {
                  Station s(root);
                  dbf::Table* b = s.db->use("C:\\T.DBF");
                  for (int i = 1; i <= 3; ++i) {
                      if (!b->appendBlank()) return 1;
                      b->replace("CODIGO", "B" + std::to_string(i));
                  }
                  s.db->closeAll();
                  return 0;
              })),
              0);
    a->flush();
    EXPECT_EQ(headerCount(dbf_test::readFile(root_ / "T.DBF")), 4u);
    db_->closeAll();
    EXPECT_EQ(headerCount(dbf_test::readFile(root_ / "T.DBF")), 4u);
    // A fifth record goes after B's, not over them.
    a = db_->use("C:\\T.DBF");
    ASSERT_TRUE(a->appendBlank());
    EXPECT_EQ(a->recNo(), 5u);
    a->replace("CODIGO", "QUINTO");
    db_->closeAll();
    a = db_->use("C:\\T.DBF");
    std::string codes;
    for (a->goTop(); !a->eof(); a->skip()) codes += rt::trim(a->str("CODIGO")) + " ";
    EXPECT_EQ(codes, "PRIMEIRO B1 B2 B3 QUINTO ");
    a->goTo(1);
    EXPECT_EQ(rt::trim(a->str("NOTA")), "de A");
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(StationsAppending, OpensMadeWhileAnotherStationAppendsFindNoDamage) {
    makeTable(false);
    constexpr int kRecords = 3000;
    const pid_t appender = startAppender(0, kRecords);
    uint32_t last = 0;
    int status = 0;
    while (::waitpid(appender, &status, WNOHANG) == 0) {
        dbf::Table* t = db_->use("C:\\T.DBF");
        ASSERT_NE(t, nullptr);
        const uint32_t n = t->recCount();
        EXPECT_GE(n, last);
        last = n;
        db_->closeAll();
        if (!errorLines().empty()) break;
    }
    if (::waitpid(appender, &status, WNOHANG) == 0) ::waitpid(appender, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
    dbf::Table* t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recCount(), uint32_t(kRecords));
}

TEST_F(StationsAppending, ACountOnePastTheEndIsReadAgainUnderTheAppendLock) {
    makeTable(false);
    dbf::Table* t = db_->use("C:\\T.DBF", "", true);
    ASSERT_TRUE(t->appendBlank());
    t->replace("CODIGO", "UM");
    db_->closeAll();
    const std::string path = (root_ / "T.DBF").string();
    const std::string before = dbf_test::readFile(root_ / "T.DBF");
    const size_t headerLen = uint8_t(before[8]) | uint8_t(before[9]) << 8;
    const size_t recLen = uint8_t(before[10]) | uint8_t(before[11]) << 8;
    // Another program that counts its record before it writes it, holding the append lock
    // (0x40000000: no compound index) meanwhile.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = startProcess([&] {
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0 || !os::tryLockRange(fd, 0x40000000LL, 1, true)) return 1;
        const char two[4] = {2, 0, 0, 0};
        if (::pwrite(fd, two, 4, 4) != 4) return 1;
        if (::write(ready[1], "x", 1) != 1) return 1;
        ::usleep(300 * 1000);
        std::string rec = " DOIS" + std::string(recLen - 5, ' ');
        rec += '\x1A';
        if (::pwrite(fd, rec.data(), rec.size(), off_t(headerLen + recLen)) != ssize_t(rec.size()))
            return 1;
        return 0;  // the lock ends with the process
    });
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    t = db_->use("C:\\T.DBF");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recCount(), 2u);
    t->goTo(2);
    EXPECT_EQ(rt::trim(t->str("CODIGO")), "DOIS");
    EXPECT_EQ(waitProcess(writer), 0);
    db_->closeAll();
    EXPECT_EQ(errorLines(), std::vector<std::string>{});

    // Two past the end is no append in progress: damage, reported at once.
    std::string bytes = dbf_test::readFile(root_ / "T.DBF");
    bytes[4] = 4;
    dbf_test::writeFile(root_ / "T.DBF", bytes);
    ui_.errorAnswers.push_back(rt::Ui::ErrorChoice::Default);
    EXPECT_EQ(db_->use("C:\\T.DBF"), nullptr);
    ASSERT_EQ(ui_.callsOf("error").size(), 1u);
    EXPECT_EQ(ui_.callsOf("error")[0].error.description, "Corruption detected");
}

}  // namespace

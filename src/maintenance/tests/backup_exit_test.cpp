// The exit-time backup on real installations: once a day into drive C, silently, skipping what
// is held elsewhere, and never cutting an earlier copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup_installation.h"
#include "maintenance/backup.h"
#include "support/file_size_limit.h"

namespace {

using backup_testing::Holder;
using backup_testing::Installation;
using backup_testing::Row;
using backup_testing::sampleRows;
using Strings = std::vector<std::string>;

// BIL holds a table of every kind the selection rule names; STK and FXA (the first and the last
// module directories besides BIL) one table each, BNK one with a compound index.
struct ExitBackup {
    explicit ExitBackup(const std::string& cDrive = "") : in(cDrive) {
        in.makeTable("BIL", "CLIENTES.DBF", clientes);
        for (const char* name : {"SAVE01.DBF", "SALVA.DBF", "CEP.DBF", "2010.DBF"})
            in.makeTable("BIL", name, sampleRows(3, name), false);
        in.makeTable("BIL", "TEMP1234.DBF", sampleRows(4, "Temp"));
        in.makeTable("BIL", "CEPS.DBF", ceps, false);
        in.makeTable("STK", "PRODUTOS.DBF", produtos);
        in.makeTable("FXA", "ATIVOS.DBF", ativos, false);
        in.makeTable("BNK", "MOVIM.DBF", movim);
        dbf::Table* t = in.db->use(".\\BNK\\MOVIM.DBF", "", true);
        if (t) {
            dbf::IndexSpec spec;
            spec.keyExpression = "ID";
            spec.keyType = 'N';
            spec.keyLength = 8;
            spec.key = [](const dbf::Table& table) { return dbf::KeyValue(table.num("ID")); };
            t->createIndex(".\\BNK\\MOVIM.CDX", spec);
        }
        in.db->closeAll();
    }
    std::string copy(const std::string& relative) const {
        return in.cDrive + "/BACKUPVD/" + relative;
    }
    bool stampedToday() const {
        std::error_code ec;
        const auto when = std::filesystem::last_write_time(copy("DATABACK.MEM"), ec);
        if (ec) return false;
        const auto age = std::filesystem::file_time_type::clock::now() - when;
        return age < std::chrono::hours(1);
    }

    std::vector<Row> clientes = sampleRows(30, "Cliente");
    std::vector<Row> ceps = sampleRows(5, "Cep");
    std::vector<Row> produtos = sampleRows(12, "Produto");
    std::vector<Row> ativos = sampleRows(6, "Ativo");
    std::vector<Row> movim = sampleRows(9, "Movimento");
    Installation in;
};

TEST(ExitBackupTest, CopiesTheSelectedTablesButWorkTablesShowsNothingAndStamps) {
    ExitBackup b;
    maintenance::BACKUPVD2(*b.in.ctx);

    EXPECT_TRUE(b.in.ui.calls.empty()) << b.in.ui.transcript().front();
    EXPECT_EQ(Installation::listHost(b.in.cDrive + "/BACKUPVD"),
              (Strings{"BIL", "BNK", "DATABACK.MEM", "FXA", "STK"}));
    EXPECT_EQ(Installation::listHost(b.copy("BIL")),
              (Strings{"CEPS.DBF", "CLIENTES.DBF", "CLIENTES.FPT"}));
    EXPECT_EQ(Installation::listHost(b.copy("BNK")), (Strings{"MOVIM.DBF", "MOVIM.FPT"}))
        << "a copy carries no index";
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("BIL/CLIENTES.DBF")),
              backup_testing::expectedCopy(b.clientes));
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("BIL/CEPS.DBF"), false),
              backup_testing::expectedCopy(b.ceps, false));
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("STK/PRODUTOS.DBF")),
              backup_testing::expectedCopy(b.produtos));
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("FXA/ATIVOS.DBF"), false),
              backup_testing::expectedCopy(b.ativos, false));
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("BNK/MOVIM.DBF")),
              backup_testing::expectedCopy(b.movim));
    EXPECT_TRUE(b.stampedToday());
    EXPECT_TRUE(b.in.db->aliases().empty());

    // The same day: the stamp holds the next end of the program off.
    std::filesystem::remove_all(b.copy("BIL"));
    maintenance::BACKUPVD2(*b.in.ctx);
    EXPECT_FALSE(Installation::isDir(b.copy("BIL")));
}

// When the exit-time backup makes no copy, and when it does after all.
TEST(ExitBackupTest, SkipConditions) {
    const std::string noDrive = "/nonexistent-drive-c-for-backup-tests";
    struct Case {
        const char* what;
        std::string cDrive;
        std::function<void(ExitBackup&)> prepare;
        std::function<void(ExitBackup&)> check;
    };
    const std::vector<Case> cases{
        {"stamp of today", "",
         [](ExitBackup& b) { b.in.writeFile("../c/BACKUPVD/DATABACK.MEM", "\x1A"); },
         [](ExitBackup& b) {
             EXPECT_EQ(Installation::listHost(b.in.cDrive + "/BACKUPVD"), Strings{"DATABACK.MEM"});
             EXPECT_EQ(Installation::readHost(b.copy("DATABACK.MEM")), "\x1A");
         }},
        {"stamp of yesterday", "",
         [](ExitBackup& b) {
             b.in.writeFile("../c/BACKUPVD/DATABACK.MEM", "\x1A");
             Installation::age(b.copy("DATABACK.MEM"), 1);
         },
         [](ExitBackup& b) {
             EXPECT_TRUE(Installation::isFile(b.copy("BIL/CLIENTES.DBF")));
             EXPECT_TRUE(b.stampedToday());
             EXPECT_GT(std::filesystem::file_size(b.copy("DATABACK.MEM")), 1u);
         }},
        {"drive C folder missing", noDrive, [](ExitBackup&) {},
         [&](ExitBackup&) { EXPECT_FALSE(Installation::isDir(noDrive)); }},
        {"no drive C in the drive table", "-", [](ExitBackup&) {},
         [](ExitBackup& b) {
             EXPECT_EQ(Installation::listHost(b.in.root), (Strings{"inst", "media"}));
         }},
        // A folder in which nobody, not even root, can create a file.
        {"drive C cannot be written", "/proc", [](ExitBackup&) {},
         [](ExitBackup&) { EXPECT_FALSE(Installation::isDir("/proc/BACKUPVD")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExitBackup b(c.cDrive);
        c.prepare(b);
        maintenance::BACKUPVD2(*b.in.ctx);
        EXPECT_TRUE(b.in.ui.calls.empty());
        c.check(b);
    }
}

TEST(ExitBackupTest, NoBackupMarkerSkipsOnceAndIsDeleted) {
    ExitBackup b;
    b.in.writeFile("NOBACKUP.MEM", "");
    maintenance::BACKUPVD2(*b.in.ctx);
    EXPECT_FALSE(Installation::isFile(b.in.host("NOBACKUP.MEM")));
    EXPECT_FALSE(Installation::isDir(b.in.cDrive + "/BACKUPVD"));

    maintenance::BACKUPVD2(*b.in.ctx);
    EXPECT_TRUE(Installation::isFile(b.copy("BIL/CLIENTES.DBF")));
    EXPECT_TRUE(b.stampedToday());
}

// Module programs elsewhere hold tables: opened exclusively, a record locked, the whole table
// locked, at the offsets of the FoxPro scheme (with and without compound index).
TEST(ExitBackupTest, TablesHeldByOtherProgramsAreSkippedAndTheOthersCopied) {
    ExitBackup b;
    {
        Holder exclusive(b.in.host("BIL/CLIENTES.DBF"), Holder::Mode::Exclusive);
        Holder record(b.in.host("STK/PRODUTOS.DBF"), Holder::Mode::RecordLock);
        Holder file(b.in.host("BIL/CEPS.DBF"), Holder::Mode::FileLock);
        Holder indexed(b.in.host("BNK/MOVIM.DBF"), Holder::Mode::RecordLock);
        maintenance::BACKUPVD2(*b.in.ctx);
    }
    EXPECT_TRUE(b.in.ui.calls.empty());
    EXPECT_EQ(Installation::listHost(b.copy("BIL")), Strings{});
    EXPECT_EQ(Installation::listHost(b.copy("STK")), Strings{});
    EXPECT_EQ(Installation::listHost(b.copy("BNK")), Strings{});
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("FXA/ATIVOS.DBF"), false),
              backup_testing::expectedCopy(b.ativos, false));
    EXPECT_TRUE(b.stampedToday());
    EXPECT_TRUE(b.in.db->aliases().empty());
    // The source keeps its deleted records: only the copy leaves them out.
    std::string source = backup_testing::expectedCopy(b.ativos, false);
    source.replace(source.rfind("deleted 0"), 9, "deleted 2");
    EXPECT_EQ(backup_testing::readWithDbfread(b.in.host("FXA/ATIVOS.DBF"), false), source);
}

TEST(ExitBackupTest, AllTablesHeldStillStampsTheDay) {
    ExitBackup b;
    std::vector<std::unique_ptr<Holder>> holders;
    for (const char* t : {"BIL/CLIENTES.DBF", "BIL/CEPS.DBF", "STK/PRODUTOS.DBF", "FXA/ATIVOS.DBF",
                          "BNK/MOVIM.DBF"})
        holders.push_back(std::make_unique<Holder>(b.in.host(t), Holder::Mode::FileLock));
    maintenance::BACKUPVD2(*b.in.ctx);
    holders.clear();
    for (const char* sub : {"BIL", "STK", "FXA", "BNK"})
        EXPECT_EQ(Installation::listHost(b.copy(sub)), Strings{}) << sub;
    EXPECT_TRUE(b.stampedToday());
}

// A copy that fails half-way (here: the disk refuses to let any file grow past 48 KiB) leaves
// the earlier copy exactly as it was and no temporary file; the other tables are copied.
TEST(ExitBackupTest, AFailedCopyKeepsTheEarlierCopy) {
    ExitBackup b;
    maintenance::BACKUPVD2(*b.in.ctx);
    const std::string earlierTable = Installation::readHost(b.copy("BIL/CLIENTES.DBF"));
    const std::string earlierMemo = Installation::readHost(b.copy("BIL/CLIENTES.FPT"));
    ASSERT_FALSE(earlierTable.empty());

    // The table has grown since; the module programs went on working.
    std::filesystem::remove(b.in.host("BIL/CLIENTES.DBF"));
    std::filesystem::remove(b.in.host("BIL/CLIENTES.FPT"));
    b.in.makeTable("BIL", "CLIENTES.DBF", sampleRows(2500, "Cliente"));
    b.produtos.push_back({99, "Produto novo", "novo", false});
    std::filesystem::remove(b.in.host("STK/PRODUTOS.DBF"));
    std::filesystem::remove(b.in.host("STK/PRODUTOS.FPT"));
    b.in.makeTable("STK", "PRODUTOS.DBF", b.produtos);
    ASSERT_GT(std::filesystem::file_size(b.in.host("BIL/CLIENTES.FPT")), 48u * 1024);
    Installation::age(b.copy("DATABACK.MEM"), 1);

    const int status = testing_support::runWithFileSizeLimit(
        48 * 1024, [&] { maintenance::BACKUPVD2(*b.in.ctx); });
    EXPECT_EQ(status, 0);

    EXPECT_EQ(Installation::readHost(b.copy("BIL/CLIENTES.DBF")), earlierTable);
    EXPECT_EQ(Installation::readHost(b.copy("BIL/CLIENTES.FPT")), earlierMemo);
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("BIL/CLIENTES.DBF")),
              backup_testing::expectedCopy(b.clientes));
    EXPECT_EQ(Installation::listHost(b.copy("BIL")),
              (Strings{"CEPS.DBF", "CLIENTES.DBF", "CLIENTES.FPT"}));
    EXPECT_EQ(backup_testing::readWithDbfread(b.copy("STK/PRODUTOS.DBF")),
              backup_testing::expectedCopy(b.produtos));
    EXPECT_TRUE(b.stampedToday());
}

// A backup subfolder that cannot be made (a file of that name is in the way): the copies into
// it fail, leaving nothing behind, and the backup goes on with the next module.
TEST(ExitBackupTest, ABlockedSubfolderFailsOnlyItsOwnCopies) {
    ExitBackup b;
    b.in.writeFile("../c/BACKUPVD/BIL", "not a folder");
    maintenance::BACKUPVD2(*b.in.ctx);
    EXPECT_TRUE(b.in.ui.calls.empty());
    EXPECT_EQ(Installation::readHost(b.copy("BIL")), "not a folder");
    EXPECT_EQ(Installation::listHost(b.in.cDrive + "/BACKUPVD"),
              (Strings{"BIL", "BNK", "DATABACK.MEM", "FXA", "STK"}));
    EXPECT_TRUE(Installation::isFile(b.copy("STK/PRODUTOS.DBF")));
    EXPECT_TRUE(b.stampedToday());
}

}  // namespace

// The manual backup on real installations: what it copies and how, its boxes and its stamp
// and setting files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "backup_installation.h"
#include "maintenance/backup.h"
#include "platform/runtime/code_page.h"
#include "shared/mem_file.h"
#include "support/file_size_limit.h"

namespace {

using backup_testing::Installation;
using backup_testing::Row;
using backup_testing::sampleRows;
using Strings = std::vector<std::string>;

constexpr const char* kBusy = "O backup está sendo processado em outro computador da rede.";

// BIL holds a table of every kind the selection rule names; STK one table; ARC only a saved
// table (its subfolder is made, empty); BNK no table at all; the other directories are missing.
struct ManualBackup : ::testing::Test {
    Installation in;
    std::vector<Row> clientes = sampleRows(40, "Cliente");
    std::vector<Row> produtos = sampleRows(25, "Produto");
    std::vector<Row> temp = sampleRows(4, "Temp");
    std::vector<Row> ceps = sampleRows(7, "Cep");
    std::string chosen;  // the system's form of the folder the chooser answers

    void SetUp() override {
        in.makeTable("BIL", "CLIENTES.DBF", clientes);
        for (const char* name : {"SAVE01.DBF", "SALVA.DBF", "CEP.DBF", "2010.DBF"})
            in.makeTable("BIL", name, sampleRows(3, name), false);
        in.makeTable("BIL", "TEMP1234.DBF", temp);
        in.makeTable("BIL", "CEPS.DBF", ceps, false);
        in.makeTable("STK", "PRODUTOS.DBF", produtos);
        in.makeTable("ARC", "SAVE01.DBF", sampleRows(2, "x"), false);
        in.writeFile("BNK/LEIAME.TXT", "no tables here");
        chosen = in.system->systemPath(in.media).value_or("?");
    }

    std::string copyHost(const std::string& relative) const {
        return in.media + "/BACKUPVD/" + relative;
    }
    // The wait texts the backup must show for `names` of `dir`, in the listing's order.
    Strings waitTexts(const std::string& dir, const Strings& copied) const {
        Strings out;
        for (const auto& name : in.system->listFiles(".\\" + dir, "*.DBF")) {
            if (std::find(copied.begin(), copied.end(), name) == copied.end()) continue;
            out.push_back("wait|Aguarde|Copiando arquivo .\\" + dir + "\\" + name + " para " +
                          chosen + "\\BACKUPVD\\" + dir + "\\" + name);
        }
        return out;
    }
};

TEST_F(ManualBackup, CopiesTheSelectedTablesUnderTheirAliasWithMemosAndWithoutDeletedRecords) {
    in.ui.folderAnswers.push_back(in.media);
    in.ui.yesNoAnswers.push_back(true);
    bool stampedDuringCopy = false;
    in.ui.onWait = [&](const std::string&) {
        stampedDuringCopy = in.isFile(in.host("BACKUP.MEM"));
    };

    maintenance::BACKUPVD(*in.ctx);

    Strings expected{"folder|Informe a pasta de destino|",
                     "yesno|Confirmação|Confirma backup para a pasta " + chosen + " ?"};
    for (const auto& w : waitTexts("BIL", {"CLIENTES.DBF", "TEMP1234.DBF", "CEPS.DBF"}))
        expected.push_back(w);
    for (const auto& w : waitTexts("STK", {"PRODUTOS.DBF"})) expected.push_back(w);
    EXPECT_EQ(in.ui.transcript(), expected);
    EXPECT_FALSE(in.ui.calls[1].defaultYes) << "No is the default answer";

    EXPECT_EQ(Installation::listHost(in.media + "/BACKUPVD"), (Strings{"ARC", "BIL", "STK"}));
    EXPECT_EQ(
        Installation::listHost(copyHost("BIL")),
        (Strings{"CEPS.DBF", "CLIENTES.DBF", "CLIENTES.FPT", "TEMP1234.DBF", "TEMP1234.FPT"}));
    EXPECT_EQ(Installation::listHost(copyHost("STK")), (Strings{"PRODUTOS.DBF", "PRODUTOS.FPT"}));
    EXPECT_EQ(Installation::listHost(copyHost("ARC")), Strings{});

    EXPECT_EQ(backup_testing::readWithDbfread(copyHost("BIL/CLIENTES.DBF")),
              backup_testing::expectedCopy(clientes));
    EXPECT_EQ(backup_testing::readWithDbfread(copyHost("BIL/TEMP1234.DBF")),
              backup_testing::expectedCopy(temp));
    EXPECT_EQ(backup_testing::readWithDbfread(copyHost("BIL/CEPS.DBF"), false),
              backup_testing::expectedCopy(ceps, false));
    EXPECT_EQ(backup_testing::readWithDbfread(copyHost("STK/PRODUTOS.DBF")),
              backup_testing::expectedCopy(produtos));
    // The sources are untouched: deleted records still there, nothing left locked or open.
    std::string source = backup_testing::expectedCopy(clientes);
    source.replace(source.rfind("deleted 0"), 9, "deleted 13");
    EXPECT_EQ(backup_testing::readWithDbfread(in.host("BIL/CLIENTES.DBF")), source);
    EXPECT_TRUE(in.db->aliases().empty());

    EXPECT_TRUE(stampedDuringCopy);
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));
    EXPECT_TRUE(in.ui.callsOf("error").empty());

    // The chosen folder is remembered for the next backup, on any workstation.
    in.vars.setPublic("CDIRBKP", std::string());
    ASSERT_TRUE(shared::MEMRESTORE({in.vars, in.errors, *in.system}, "DIRBKP.MEM"));
    EXPECT_EQ(in.vars.text("CDIRBKP"), chosen);
}

TEST_F(ManualBackup, ASecondBackupReplacesTheCopiesAndKeepsCopiesOfVanishedTables) {
    for (int run = 0; run < 2; ++run) {
        in.ui.folderAnswers.push_back(in.media);
        in.ui.yesNoAnswers.push_back(true);
        if (run == 1) {
            std::filesystem::remove(in.host("BIL/TEMP1234.DBF"));
            std::filesystem::remove(in.host("BIL/TEMP1234.FPT"));
            clientes.resize(10);
            clientes.push_back({77, "Novo", "memo novo", false});
            std::filesystem::remove(in.host("BIL/CLIENTES.DBF"));
            std::filesystem::remove(in.host("BIL/CLIENTES.FPT"));
            in.makeTable("BIL", "CLIENTES.DBF", clientes);
        }
        maintenance::BACKUPVD(*in.ctx);
    }
    // The folder chosen the first time is proposed the second time (the chooser's host form).
    EXPECT_EQ(in.ui.callsOf("folder").back().text, in.media);
    EXPECT_EQ(backup_testing::readWithDbfread(copyHost("BIL/CLIENTES.DBF")),
              backup_testing::expectedCopy(clientes));
    EXPECT_EQ(backup_testing::readWithDbfread(copyHost("BIL/TEMP1234.DBF")),
              backup_testing::expectedCopy(temp));
    for (const auto& name : Installation::listHost(copyHost("BIL")))
        EXPECT_NE(name.substr(0, 1), "~") << "temporary file left behind: " << name;
}

// The busy stamp: today's refuses with the one box and stays; yesterday's is written anew.
TEST_F(ManualBackup, BusyStampOfTodayRefusesAndOneOfYesterdayIsRewritten) {
    in.writeFile("BACKUP.MEM", "\x1A");
    maintenance::BACKUPVD(*in.ctx);
    EXPECT_EQ(in.ui.transcript(), (Strings{std::string("stop|Atenção|") + kBusy}));
    EXPECT_TRUE(in.isFile(in.host("BACKUP.MEM"))) << "another workstation's stamp is kept";
    EXPECT_FALSE(in.isDir(in.media + "/BACKUPVD"));

    in.ui.calls.clear();
    Installation::age(in.host("BACKUP.MEM"), 1);
    in.ui.folderAnswers.push_back(in.media);
    in.ui.yesNoAnswers.push_back(true);
    std::string stampDuringCopy;
    in.ui.onWait = [&](const std::string&) {
        stampDuringCopy = Installation::readHost(in.host("BACKUP.MEM"));
    };
    maintenance::BACKUPVD(*in.ctx);
    EXPECT_EQ(in.ui.callsOf("stop").size(), 0u);
    EXPECT_EQ(in.ui.callsOf("wait").size(), 4u);
    // Written anew with every variable of the moment (CDIRBKP among them).
    EXPECT_NE(stampDuringCopy.find("CDIRBKP"), std::string::npos);
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));
}

// Every way out after the stamp was written removes it; what else stays is per way out.
TEST_F(ManualBackup, EveryEarlyEndRemovesTheStamp) {
    // A folder chosen earlier, kept in DIRBKP.MEM.
    in.vars.setPublic("CDIRBKP", std::string("Z:\\ANTES"));
    shared::MEMSAVE({in.vars, in.errors, *in.system}, "DIRBKP.MEM", "CDIRBKP");
    in.vars.setPublic("CDIRBKP", std::string());
    const std::string setting = Installation::readHost(in.host("DIRBKP.MEM"));

    // Cancelled chooser: nothing made, the setting unchanged, no message.
    in.ui.folderAnswers.push_back("");
    maintenance::BACKUPVD(*in.ctx);
    EXPECT_EQ(in.ui.transcript(), (Strings{"folder|Informe a pasta de destino|/ANTES"}));
    EXPECT_EQ(Installation::readHost(in.host("DIRBKP.MEM")), setting);
    EXPECT_FALSE(in.isDir(in.media + "/BACKUPVD"));
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));

    // No at the confirmation: the new folder is remembered and BACKUPVD made, but empty.
    in.ui.calls.clear();
    in.ui.folderAnswers.push_back(in.media);
    in.ui.yesNoAnswers.push_back(false);
    maintenance::BACKUPVD(*in.ctx);
    EXPECT_EQ(in.ui.callsOf("wait").size(), 0u);
    EXPECT_TRUE(in.isDir(in.media + "/BACKUPVD"));
    EXPECT_EQ(Installation::listHost(in.media + "/BACKUPVD"), Strings{});
    EXPECT_NE(Installation::readHost(in.host("DIRBKP.MEM")).find(chosen), std::string::npos);
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));

    // A folder in which BACKUPVD cannot be made (a file stands in the way).
    in.ui.calls.clear();
    in.writeFile("../media2/BACKUPVD", "a file, not a folder");
    const std::string blocked = in.system->systemPath(in.root + "/media2").value_or("?");
    in.ui.folderAnswers.push_back(in.root + "/media2");
    maintenance::BACKUPVD(*in.ctx);
    EXPECT_EQ(in.ui.transcript(),
              (Strings{"folder|Informe a pasta de destino|" + in.media,
                       "stop|Atenção|Não foi possível criar a pasta " + blocked + "\\BACKUPVD"}));
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));

    // The program ended while a table is copied: the stamp goes, the table is closed.
    in.ui.calls.clear();
    in.ui.folderAnswers.push_back(in.media);
    in.ui.yesNoAnswers.push_back(true);
    in.ui.onWait = [](const std::string&) { throw rt::ProgramExit("quit"); };
    EXPECT_THROW(maintenance::BACKUPVD(*in.ctx), rt::ProgramExit);
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));
    EXPECT_TRUE(in.db->aliases().empty());
}

// The folder chooser is the host's own dialog: the folder kept in DIRBKP.MEM (the system's
// form, code page 1252) is proposed as a host path, and the host path it answers is shown and
// kept in the system's form.
TEST_F(ManualBackup, TheFolderChooserSpeaksHostPathsBothWays) {
    std::filesystem::create_directories(in.cHost("COPIAS"));
    std::filesystem::create_directories(in.cHost("CÓPIAS VD"));
    struct Case {
        std::string saved;     // CDIRBKP as kept in DIRBKP.MEM (written here in UTF-8)
        std::string proposed;  // what the chooser is offered
    };
    const std::vector<Case> cases{
        {"C:\\COPIAS", in.cHost("COPIAS")},
        {"c:\\copias", in.cHost("COPIAS")},  // as the file system spells it
        {"C:\\CÓPIAS VD", in.cHost("CÓPIAS VD")},
        {"C:\\NOVA", in.cHost("NOVA")},  // not made yet: the chooser finds its way
        {"Q:\\ANTES", ""},               // no drive Q on this workstation
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        in.ui.calls.clear();
        in.vars.setPublic("CDIRBKP", rt::utf8ToAnsi(c.saved));
        shared::MEMSAVE({in.vars, in.errors, *in.system}, "DIRBKP.MEM", "CDIRBKP");
        in.vars.setPublic("CDIRBKP", std::string());
        in.ui.folderAnswers.push_back("");
        maintenance::BACKUPVD(*in.ctx);
        EXPECT_EQ(in.ui.transcript(), Strings{"folder|Informe a pasta de destino|" + c.proposed});
    }

    // Answers in host form, a drive's root among them.
    struct Answer {
        std::string host;
        std::string system;
    };
    const std::vector<Answer> answers{{in.cHost("CÓPIAS VD"), "C:\\CÓPIAS VD"},
                                      {in.cDrive, "C:\\"}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.host);
        in.ui.calls.clear();
        in.ui.folderAnswers.push_back(a.host);
        in.ui.yesNoAnswers.push_back(true);
        maintenance::BACKUPVD(*in.ctx);
        EXPECT_EQ(in.ui.callsOf("yesno").at(0).text,
                  "Confirma backup para a pasta " + a.system + " ?");
        const auto waits = in.ui.callsOf("wait");
        ASSERT_EQ(waits.size(), 4u);
        EXPECT_EQ(waits[0]
                      .text.substr(waits[0].text.find(" para "))
                      .rfind(" para " + a.system + "\\BACKUPVD\\", 0),
                  0u)
            << waits[0].text;
        EXPECT_TRUE(Installation::isFile(a.host + "/BACKUPVD/BIL/CLIENTES.DBF"));
        in.vars.setPublic("CDIRBKP", std::string());
        ASSERT_TRUE(shared::MEMRESTORE({in.vars, in.errors, *in.system}, "DIRBKP.MEM"));
        EXPECT_EQ(in.vars.text("CDIRBKP"), rt::utf8ToAnsi(a.system));
    }
}

// The closing alert of a backup that left tables out: one box, one line per table in the order
// they were met, each with its reason.
std::string leftOutAlert(const Strings& lines) {
    std::string text = "alert-box|Atenção|Os arquivos abaixo não foram copiados:\r\n";
    for (const auto& line : lines) text += "\r\n" + line;
    return text;
}

constexpr const char* kInUse = " - em uso em outro computador da rede";
constexpr const char* kNotOpened = " - não foi possível abrir o arquivo";
constexpr const char* kNotWritten = " - não foi possível gravar a cópia";

// A table held for exclusive use by another program and one whose copy cannot be written (the
// unit fills up: no file may grow past 48 KiB): the others are copied and the backup ends with
// one alert naming both. Once both are possible again, the backup is whole and ends silently.
TEST_F(ManualBackup, APartialBackupEndsWithOneAlertNamingWhatWasLeftOut) {
    std::filesystem::remove(in.host("STK/PRODUTOS.DBF"));
    std::filesystem::remove(in.host("STK/PRODUTOS.FPT"));
    in.makeTable("STK", "PRODUTOS.DBF", sampleRows(2500, "Produto"));
    ASSERT_GT(std::filesystem::file_size(in.host("STK/PRODUTOS.FPT")), 48u * 1024);
    auto exclusive = std::make_unique<backup_testing::Holder>(
        in.host("BIL/CLIENTES.DBF"), backup_testing::Holder::Mode::Exclusive);
    ASSERT_TRUE(exclusive->holding());
    in.ui.folderAnswers.push_back(in.media);
    in.ui.yesNoAnswers.push_back(true);

    // The backup runs in a child process under the size limit and hands its boxes back.
    const std::string seen = in.root + "/seen";
    const int status = testing_support::runWithFileSizeLimit(48 * 1024, [&] {
        maintenance::BACKUPVD(*in.ctx);
        std::ofstream out(seen, std::ios::binary);
        for (const auto& line : in.ui.transcript()) out << line << '\0';
    });
    ASSERT_EQ(status, 0);
    Strings transcript;
    std::istringstream lines(Installation::readHost(seen));
    for (std::string line; std::getline(lines, line, '\0');) transcript.push_back(line);

    ASSERT_FALSE(transcript.empty());
    EXPECT_EQ(transcript.back(), leftOutAlert({".\\BIL\\CLIENTES.DBF" + std::string(kInUse),
                                               ".\\STK\\PRODUTOS.DBF" + std::string(kNotWritten)}));
    EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(),
                            [](const std::string& l) { return l.rfind("alert-box|", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(),
                            [](const std::string& l) { return l.rfind("error|", 0) == 0; }),
              0);
    EXPECT_EQ(Installation::listHost(copyHost("BIL")),
              (Strings{"CEPS.DBF", "TEMP1234.DBF", "TEMP1234.FPT"}));
    EXPECT_EQ(Installation::listHost(copyHost("STK")), Strings{});
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));

    exclusive.reset();
    in.ui.folderAnswers.push_back(in.media);
    in.ui.yesNoAnswers.push_back(true);
    maintenance::BACKUPVD(*in.ctx);
    EXPECT_EQ(in.ui.callsOf("wait").size(), 4u);
    EXPECT_TRUE(in.ui.callsOf("alert-box").empty());
    EXPECT_EQ(in.ui.transcript().back().rfind("wait|", 0), 0u);
    EXPECT_EQ(Installation::listHost(copyHost("STK")), (Strings{"PRODUTOS.DBF", "PRODUTOS.FPT"}));
}

// Tables held by other programs, damaged ones and one whose alias is in use are skipped, not
// waited for, and named with their reason at the end; the others are copied.
TEST_F(ManualBackup, TablesThatCannotBeOpenedLockedOrReadAreSkippedAndListed) {
    in.writeFile("STK/ESTRAGO.DBF", std::string("\x03\x7D\x01\x01", 4));  // cut in its header
    in.makeTable("STK", "ALIAS.DBF", sampleRows(3, "a"), false);
    dbf::Table* open = in.db->use(".\\STK\\ALIAS.DBF");  // the launcher has it open already
    ASSERT_NE(open, nullptr);
    backup_testing::Holder exclusive(in.host("BIL/CLIENTES.DBF"),
                                     backup_testing::Holder::Mode::Exclusive);
    backup_testing::Holder record(in.host("STK/PRODUTOS.DBF"),
                                  backup_testing::Holder::Mode::RecordLock);
    in.ui.folderAnswers.push_back(in.media);
    in.ui.yesNoAnswers.push_back(true);

    maintenance::BACKUPVD(*in.ctx);

    EXPECT_EQ(in.ui.callsOf("error").size(), 0u);
    EXPECT_EQ(in.ui.callsOf("stop").size(), 0u);
    Strings waits;
    for (const auto& c : in.ui.callsOf("wait")) waits.push_back(c.text);
    EXPECT_EQ(waits.size(), 2u);  // TEMP1234 and CEPS only
    EXPECT_EQ(Installation::listHost(copyHost("BIL")),
              (Strings{"CEPS.DBF", "TEMP1234.DBF", "TEMP1234.FPT"}));
    EXPECT_EQ(Installation::listHost(copyHost("STK")), Strings{});
    EXPECT_FALSE(in.isFile(in.inst + "/Error.log"));
    EXPECT_EQ(in.db->aliases(), Strings{"ALIAS"});  // the launcher's own area is left alone
    EXPECT_FALSE(in.isFile(in.host("BACKUP.MEM")));

    // In the order the directories are listed.
    const std::map<std::string, std::string> reasons{
        {"ALIAS.DBF", kNotOpened}, {"ESTRAGO.DBF", kNotOpened}, {"PRODUTOS.DBF", kInUse}};
    Strings lines{".\\BIL\\CLIENTES.DBF" + std::string(kInUse)};
    for (const auto& name : in.system->listFiles(".\\STK", "*.DBF"))
        lines.push_back(".\\STK\\" + name + reasons.at(name));
    EXPECT_EQ(in.ui.transcript().back(), leftOutAlert(lines));
    EXPECT_EQ(in.ui.callsOf("alert-box").size(), 1u);
}

}  // namespace

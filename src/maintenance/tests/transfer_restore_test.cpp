// Restore of the transfer archive: the choice of the archive, paths that cannot stand on the
// batch line, and archives the archiver cannot or must not extract.
#include <chrono>

#include "installation_fixture.h"
#include "maintenance/transfer.h"
#include "platform/os/batch_runner.h"

namespace maintenance_test {
namespace {

class RestoreTest : public InstallationTest {
  protected:
    // An archive of `files` made by the real archiver in a scratch folder.
    fs::path makeArchive(const std::map<std::string, std::string>& files,
                         const std::string& name = "TRANBOFF.ARJ",
                         const std::string& executable = "") {
        const fs::path scratch = base_ / "scratch";
        fs::remove_all(scratch);
        for (const auto& [file, data] : files) write(scratch / file, data);
        if (!executable.empty()) fs::permissions(scratch / executable, fs::perms::owner_all);
        os::BatchEnvironment env;
        env.workDir = scratch.string();
        env.hostPath = [scratch](const std::string& p) { return (scratch / p).string(); };
        EXPECT_EQ(os::runBatchText("ARJ a -y -r OUT.ARJ *.*\r\n", env), 0);
        const fs::path archive = base_ / name;
        fs::rename(scratch / "OUT.ARJ", archive);
        return archive;
    }
    std::vector<std::string> stops() const {
        std::vector<std::string> out;
        for (const auto& c : ui_.callsOf("stop")) out.push_back(c.text);
        return out;
    }
};

TEST_F(RestoreTest, ALocalArchiveIsTakenWithoutAChooser) {
    putDosArchiver(install_);
    fs::rename(makeArchive({{"BIL/CADEMP.DBF", "new"}}), install_ / "TRANBOFF.ARJ");
    std::string batch;
    ui_.onWait = [&](const std::string&) { batch = read(install_ / "RESTBOFF.BAT"); };
    ui_.yesNoAnswers = {true, true};
    maintenance::RESTAURA_ARQ_TRANS(*ctx_);

    EXPECT_EQ(batch, "ARJ x -y -r TRANBOFF.ARJ\r\n@CLS\r\n@EXIT\r\n");
    EXPECT_TRUE(ui_.callsOf("openfile").empty());
    const auto questions = ui_.callsOf("yesno");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text,
              "Antes de executar esta operação certifique-se de que nenhum módulo do sistema "
              "esteja aberto. Se este computador estiver em uma rede, certifique-se também de que "
              "nenhum módulo do sistema esteja aberto em outro computador da rede.\r\n\r\n"
              "Confirma RESTAURAÇÃO do arquivo de transferência ?");
    EXPECT_EQ(questions[1].text.substr(0, 24), "Arquivo: TRANBOFF.ARJ\r\nD");
    EXPECT_FALSE(questions[1].defaultYes);
    EXPECT_EQ(read(install_ / "BIL/CADEMP.DBF"), "new");
    EXPECT_FALSE(fs::exists(install_ / "TRANBOFF.ARJ"));
    EXPECT_FALSE(fs::exists(install_ / "RESTBOFF.BAT"));
    EXPECT_EQ(ui_.transcript().back(), "close||");
    EXPECT_EQ(ui_.callsOf("wait").at(0).title + "|" + ui_.callsOf("wait").at(0).text,
              "Aguarde|Restaurando arquivo...");
}

TEST_F(RestoreTest, TheChosenFileMustEndInTheArchivesNameAndBeOnePlainWord) {
    putDosArchiver(install_);
    const fs::path good = makeArchive({{"A.DBF", "a"}});
    fs::create_directories(pen_ / "MEUS ARQUIVOS");
    fs::create_directories(pen_ / "R&D");
    fs::create_directories(pen_ / "ok");
    fs::copy_file(good, pen_ / "MEUS ARQUIVOS" / "TRANBOFF.ARJ");
    fs::copy_file(good, pen_ / "R&D" / "TRANBOFF.ARJ");
    fs::copy_file(good, pen_ / "ok" / "TRANBOFF.ZIP");
    struct Case {
        std::string chosen;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"", false},  // cancelled
        {(pen_ / "ok" / "TRANBOFF.ZIP").string(), false},
        {(pen_ / "MEUS ARQUIVOS" / "TRANBOFF.ARJ").string(), false},
        {(pen_ / "R&D" / "TRANBOFF.ARJ").string(), false},
        {(pen_ / "ok" / "COPIA_TRANBOFF.ARJ").string(), true},
        {(pen_ / "ok" / "tranboff.arj").string(), true},
    };
    fs::copy_file(good, pen_ / "ok" / "COPIA_TRANBOFF.ARJ");
    fs::copy_file(good, pen_ / "ok" / "tranboff.arj");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ui_ = {};
        ui_.yesNoAnswers = {true, false};  // declines at the last question
        ui_.fileAnswers = {c.chosen};
        maintenance::RESTAURA_ARQ_TRANS(*ctx_);
        const auto chooser = ui_.callsOf("openfile");
        ASSERT_EQ(chooser.size(), 1u);
        EXPECT_EQ(chooser[0].title, "Selecione o arquivo de transferência");
        EXPECT_EQ(chooser[0].text, "TRANBOFF.ARJ|" + install_.string());
        if (c.accepted) {
            EXPECT_TRUE(stops().empty());
            EXPECT_EQ(ui_.callsOf("yesno").size(), 2u);
            EXPECT_EQ(ui_.callsOf("yesno")[1].text.rfind("Arquivo: E:\\ok\\", 0), 0u);
        } else {
            EXPECT_EQ(stops(), std::vector<std::string>{"Arquivo de transferência inválido."});
            EXPECT_EQ(ui_.callsOf("yesno").size(), 1u);
        }
        EXPECT_EQ(read(install_ / "RESTBOFF.BAT"), "");
        EXPECT_FALSE(ui_.mainWindowClosed);
        EXPECT_FALSE(fs::exists(install_ / "A.DBF"));
    }
    EXPECT_TRUE(fs::exists(pen_ / "ok" / "COPIA_TRANBOFF.ARJ"));
}

TEST_F(RestoreTest, AFailedExtractionKeepsTheArchiveAndTellsTheUser) {
    putDosArchiver(install_);
    write(install_ / "A.TXT", "mine");
    // A damaged archive, and one whose entries climb out of the installation directory.
    const fs::path damaged = makeArchive({{"A.TXT", std::string(5000, 'x')}}, "damaged.arj");
    std::string bytes = read(damaged);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = '\x33';
    write(damaged, bytes);
    const fs::path climbing = makeArchive({{"A.TXT", "a"}, {"XX/B.TXT", "b"}}, "climbing.arj");
    ASSERT_EQ(arj_craft::renameEntries(climbing, "XX/B.TXT", "../B.TXT"), 1);

    for (const fs::path& archive : {damaged, climbing}) {
        SCOPED_TRACE(archive.string());
        fs::create_directories(pen_ / "T");
        fs::copy_file(archive, pen_ / "T" / "TRANBOFF.ARJ", fs::copy_options::overwrite_existing);
        ui_ = {};
        ui_.yesNoAnswers = {true, true};
        ui_.fileAnswers = {(pen_ / "T" / "TRANBOFF.ARJ").string()};
        maintenance::RESTAURA_ARQ_TRANS(*ctx_);
        EXPECT_EQ(stops(), std::vector<std::string>{
                               "Ocorreu um erro na restauração do arquivo E:\\T\\TRANBOFF.ARJ. O "
                               "arquivo de transferência foi mantido."});
        EXPECT_EQ(ui_.callsOf("stop").at(0).title, "Atenção");
        EXPECT_TRUE(ui_.callsOf("info").empty());
        EXPECT_FALSE(ui_.mainWindowClosed);
        EXPECT_TRUE(fs::exists(pen_ / "T" / "TRANBOFF.ARJ"));
        EXPECT_FALSE(fs::exists(install_ / "RESTBOFF.BAT"));
        EXPECT_EQ(read(install_ / "A.TXT"), "mine");
        EXPECT_FALSE(fs::exists(driveC_ / "B.TXT"));
        EXPECT_FALSE(fs::exists(install_ / "B.TXT"));
    }
}

// What a transfer archive never holds: each archive below holds a new A.DBF beside one entry the
// generation would not have taken, and is refused whole, at once, with nothing written.
TEST_F(RestoreTest, AnArchiveHoldingWhatTheGenerationNeverTakesIsRefusedWhole) {
    putDosArchiver(install_);
    const std::string installedArchiver = read(install_ / "ARJ.EXE");
    struct Case {
        std::string file;     // as made in the scratch folder
        std::string renamed;  // its name in the archive, when the archiver would not make it
        bool executable;
    };
    const std::vector<Case> cases = {
        {"XRJ.EXE", "ARJ.EXE", true},  // would replace the archiver the next restore runs
        {"BIL/XBIL.EXE", "", true},
        {"IMP.BAT", "", false},
        {"SAVE1.DBF", "", false},
        {"STK/CEP.CDX", "", false},
        {"LOGOEMP.BMP", "", false},
        {"AHIDDEN.TXT", ".HIDDEN.TXT", false},  // Debian's arj would spin on it for ever
        {"BIL/X.DBF", ". ./X.DBF", false},
    };
    write(install_ / "A.DBF", "mine");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.renamed);
        const fs::path archive = makeArchive({{"A.DBF", "new"}, {c.file, "#!/bin/sh\n"}}, "x.arj",
                                             c.executable ? c.file : "");
        if (!c.renamed.empty()) {
            ASSERT_EQ(arj_craft::renameEntries(archive, c.file, c.renamed), 1);
        }
        fs::rename(archive, install_ / "TRANBOFF.ARJ");
        ui_ = {};
        ui_.yesNoAnswers = {true, true};
        const auto start = std::chrono::steady_clock::now();
        maintenance::RESTAURA_ARQ_TRANS(*ctx_);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(stops(), std::vector<std::string>{
                               "Ocorreu um erro na restauração do arquivo TRANBOFF.ARJ. O "
                               "arquivo de transferência foi mantido."});
        EXPECT_FALSE(ui_.mainWindowClosed);
        EXPECT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));
        EXPECT_EQ(read(install_ / "A.DBF"), "mine");
        EXPECT_EQ(read(install_ / "ARJ.EXE"), installedArchiver);
        auto left = arj_craft::tree(install_);
        EXPECT_EQ(left.size(), 3u);  // ARJ.EXE, A.DBF, TRANBOFF.ARJ: nothing else written
        fs::remove(install_ / "TRANBOFF.ARJ");
    }
}

// The installation's own archiver misbehaving: one that hangs is ended after its time limit,
// one that prints a count of 20 digits gives a refused archive, not an exception.
TEST_F(RestoreTest, AnArchiverThatHangsOrPrintsNonsenseFailsTheExtraction) {
    const std::string listingHead =
        "Processing archive: TRANBOFF.ARJ\n"
        "------------ ---------- ---------- ----- -----------------\n"
        "001) A.DBF\n"
        "------------ ---------- ---------- -----\n";
    const std::string archivers[] = {
        "#!/bin/sh\nexec sleep 600\n",
        "#!/bin/sh\n[ \"$1\" = v ] || exit 0\nprintf '" + listingHead +
            "12345678901234567890 files  3  3 1.000\\n'\n",
    };
    os_->setArchiverTimeLimit({std::chrono::milliseconds(500), 1024 * 1024});
    for (const auto& script : archivers) {
        SCOPED_TRACE(script);
        write(install_ / "ARJ.EXE", script);
        fs::permissions(install_ / "ARJ.EXE", fs::perms::owner_all);
        fs::rename(makeArchive({{"A.DBF", "new"}}), install_ / "TRANBOFF.ARJ");
        ui_ = {};
        ui_.yesNoAnswers = {true, true};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(maintenance::RESTAURA_ARQ_TRANS(*ctx_));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(stops(), std::vector<std::string>{
                               "Ocorreu um erro na restauração do arquivo TRANBOFF.ARJ. O "
                               "arquivo de transferência foi mantido."});
        EXPECT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));
        EXPECT_FALSE(fs::exists(install_ / "A.DBF"));
        EXPECT_FALSE(fs::exists(install_ / "RESTBOFF.BAT"));
        fs::remove(install_ / "TRANBOFF.ARJ");
    }
}

TEST_F(RestoreTest, WithoutTheArchiverNothingIsAsked) {
    ui_.yesNoAnswers = {true};
    maintenance::RESTAURA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(stops(), std::vector<std::string>{
                           "Solicite à Vordana Informática a instalação do arquivo ARJ.EXE"});
    EXPECT_EQ(read(install_ / "RESTBOFF.BAT"), "");
}

}  // namespace
}  // namespace maintenance_test

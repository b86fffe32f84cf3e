// Generation of the transfer archive with the real archiver, its copy to a storage unit and the
// checks of the unit; the round trip to a second installation.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "installation_fixture.h"
#include "maintenance/transfer.h"
#include "shared/mem_file.h"

namespace maintenance_test {
namespace {

const std::string kConfirmGeneration =
    "Antes de executar esta operação certifique-se de que nenhum módulo do sistema esteja "
    "aberto. Se este computador estiver em uma rede, certifique-se também de que nenhum módulo "
    "do sistema esteja aberto em outro computador da rede.\r\n\r\nConfirma GERAÇÃO do arquivo "
    "de transferência ?";
const std::string kBatchLines =
    "@ARJ a -y -r TRANBOFF.ARJ *.DB? *.FPT *.CDX *.MEM *.TXT -xSAVE*.* -xSALVA*.* -xCEP.* "
    "-x*.BAT\r\n@CLS\r\n@EXIT\r\n";

// Files of a source installation: what travels, and what the archive leaves out.
const std::map<std::string, std::string> kTravels = {
    {"BIL/CADEMP.DBF", "empresa"}, {"BIL/CADEMP.CDX", "indice"}, {"BIL/notas.fpt", "memo"},
    {"bil2/sub/Deep.Dbt", "dbt"},  {"STK/ITENS.DBF", "itens"},   {"TRANBOFF.MEM", ""},
    {"TXT/clientes.txt", "txt"},   {"LEIAME.TXT", "leia"},       {"temp0815.dbf", "w"},
};
const std::vector<std::string> kStaysBehind = {
    "SAVE1.DBF", "BIL/save.cdx", "SALVA.DBF", "STK/salvados.txt", "CEP.DBF",     "arc/cep.cdx",
    "IMP.BAT",   "BIL/run.bat",  "XBIL.EXE",  "BIL/NOTAS.NTX",    "LOGOEMP.BMP",
};

class GenerateTest : public InstallationTest {
  protected:
    void makeSource() {
        putDosArchiver(install_);
        for (const auto& [name, data] : kTravels) write(install_ / name, data);
        for (const auto& name : kStaysBehind) write(install_ / name, "stays");
    }
    // Answers for: confirm, copy; the unit; the letters.
    void script(bool copy, int unit, std::vector<std::string> letters = {}) {
        ui_.yesNoAnswers = {true, copy};
        ui_.choiceAnswers = {unit};
        for (auto& l : letters) ui_.textAnswers.push_back(l);
    }
    std::vector<std::string> stops() const {
        std::vector<std::string> out;
        for (const auto& c : ui_.callsOf("stop")) out.push_back(c.title + "|" + c.text);
        return out;
    }
};

TEST_F(GenerateTest, RoundTripThroughAPenDriveRestoresTheSameTree) {
    makeSource();
    std::string batchDuringRun;
    std::time_t archiveTime = 0;
    ui_.onWait = [&](const std::string& text) {
        if (text == "Gerando arquivo...") batchDuringRun = read(install_ / "COPIBOFF.BAT");
        if (text.rfind("Copiando arquivo ", 0) == 0) {
            struct stat st {};
            stat((install_ / "TRANBOFF.ARJ").c_str(), &st);
            archiveTime = st.st_mtime;
        }
    };
    script(true, 2, {"e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);

    EXPECT_EQ(batchDuringRun, kBatchLines);
    EXPECT_FALSE(fs::exists(install_ / "COPIBOFF.BAT"));
    EXPECT_FALSE(fs::exists(install_ / "TRANBOFF.ARJ"));  // moved to the unit
    ASSERT_TRUE(fs::exists(pen_ / "SISTEMA" / "TRANBOFF.ARJ"));
    EXPECT_EQ(ui_.transcript(),
              (std::vector<std::string>{
                  "yesno|Atenção|" + kConfirmGeneration, "wait|Aguarde|Gerando arquivo...",
                  "yesno|Confirmação|Foi gerado o arquivo C:\\SISTEMA\\TRANBOFF.ARJ. Deseja "
                  "copiar o arquivo em outra unidade de armazenamento ?",
                  "tipomidia||1", "dlgget|Confirme|Letra do Pen-Drive (USB)",
                  "wait|Aguarde|Copiando arquivo C:\\SISTEMA\\TRANBOFF.ARJ para "
                  "E:\\SISTEMA\\TRANBOFF.ARJ...",
                  "info|Atenção|O arquivo foi copiado para E:\\SISTEMA\\TRANBOFF.ARJ", "close||"}));
    EXPECT_FALSE(ui_.callsOf("yesno")[0].defaultYes);

    // Restore on a second installation from the pen-drive.
    ui_ = {};
    enter(other_);
    putDosArchiver(other_);
    write(other_ / "BIL/CADEMP.DBF", "older data");
    ui_.yesNoAnswers = {true, true};
    ui_.fileAnswers = {(pen_ / "SISTEMA" / "TRANBOFF.ARJ").string()};
    maintenance::RESTAURA_ARQ_TRANS(*ctx_);

    char when[32];
    std::tm tm{};
    localtime_r(&archiveTime, &tm);
    std::strftime(when, sizeof when, "%d/%m/%Y\r\nHora: %H:%M:%S", &tm);
    const auto questions = ui_.callsOf("yesno");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].text, "Arquivo: E:\\SISTEMA\\TRANBOFF.ARJ\r\nData: " +
                                     std::string(when) + "\r\n\r\nConfirma restauração ?");
    EXPECT_EQ(ui_.callsOf("info").at(0).text, "O arquivo foi restaurado.");
    EXPECT_TRUE(ui_.mainWindowClosed);
    EXPECT_FALSE(fs::exists(pen_ / "SISTEMA" / "TRANBOFF.ARJ"));
    EXPECT_FALSE(fs::exists(other_ / "RESTBOFF.BAT"));

    auto restored = arj_craft::tree(other_);
    restored.erase("ARJ.EXE");
    std::map<std::string, std::string> want(kTravels.begin(), kTravels.end());
    // The unit chosen in the source installation travels with its settings file.
    for (auto it = restored.begin(); it != restored.end();)
        if (it->first.size() == 12 && it->first.rfind("TipMidia.", 0) == 0) {
            EXPECT_EQ(it->second, read(install_ / it->first));
            it = restored.erase(it);
        } else {
            ++it;
        }
    EXPECT_EQ(restored, want);
}

TEST_F(GenerateTest, DecliningTheCopyEndsTheProgramAndKeepsTheArchive) {
    makeSource();
    ui_.yesNoAnswers = {true, false};
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));
    EXPECT_TRUE(ui_.mainWindowClosed);
    EXPECT_TRUE(ui_.callsOf("tipomidia").empty());
}

TEST_F(GenerateTest, EndsEarlyWithAnEmptyBatchFileWhenDeclinedOrWithoutArchiver) {
    write(install_ / "COPIBOFF.BAT", "old content");
    ui_.yesNoAnswers = {false};
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(read(install_ / "COPIBOFF.BAT"), "");
    EXPECT_EQ(ui_.transcript().size(), 1u);

    ui_ = {};
    ui_.yesNoAnswers = {true};
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(stops(),
              (std::vector<std::string>{
                  "Atenção|Solicite à Vordana Informática a instalação do arquivo ARJ.EXE"}));
    EXPECT_EQ(read(install_ / "COPIBOFF.BAT"), "");
    EXPECT_FALSE(ui_.mainWindowClosed);
}

TEST_F(GenerateTest, ABatchFileThatCannotBeMadeEndsWithoutAWord) {
    putDosArchiver(install_);
    fs::create_directories(install_ / "COPIBOFF.BAT");
    fs::create_directories(install_ / "restboff.bat");
    maintenance::GERA_ARQ_TRANS(*ctx_);
    maintenance::RESTAURA_ARQ_TRANS(*ctx_);
    EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(GenerateTest, AFailedArchiverRunNeverOffersTheArchiveOfAnEarlierRun) {
    write(install_ / "A.DBF", "a");
    write(install_ / "TRANBOFF.ARJ", "an archive of yesterday");
    write(install_ / "ARJ.EXE", "#!/bin/sh\nexit 2\n");
    fs::permissions(install_ / "ARJ.EXE", fs::perms::owner_all);
    ui_.yesNoAnswers = {true};
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(stops(),
              (std::vector<std::string>{"Atenção|Ocorreu um erro na geração do arquivo."}));
    EXPECT_FALSE(fs::exists(install_ / "TRANBOFF.ARJ"));
    EXPECT_FALSE(fs::exists(install_ / "COPIBOFF.BAT"));
    EXPECT_FALSE(ui_.mainWindowClosed);
}

// An archiver that hangs half-way through is ended; what it had written is not offered.
TEST_F(GenerateTest, AHangingArchiverIsEndedAndItsHalfArchiveNeverOffered) {
    write(install_ / "A.DBF", "a");
    write(install_ / "ARJ.EXE", "#!/bin/sh\necho half > \"$3\"\nexec sleep 600\n");
    fs::permissions(install_ / "ARJ.EXE", fs::perms::owner_all);
    os_->setArchiverTimeLimit({std::chrono::milliseconds(300), 1024 * 1024});
    ui_.yesNoAnswers = {true};
    const auto start = std::chrono::steady_clock::now();
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(stops(),
              (std::vector<std::string>{"Atenção|Ocorreu um erro na geração do arquivo."}));
    EXPECT_FALSE(fs::exists(install_ / "TRANBOFF.ARJ"));
    EXPECT_FALSE(ui_.mainWindowClosed);
}

TEST_F(GenerateTest, StorageUnitChecksStopAtTheFirstFailure) {
    makeSource();
    struct Case {
        int unit;
        std::string letter;
        std::optional<bool> present, writable;
        int64_t freeMinusSize;  // free bytes relative to the archive's size
        std::string stop;       // "" when the copy goes ahead
        std::vector<std::string> probes;
    };
    const std::vector<Case> cases = {
        {2, "e", false, true, 0, "Pen-Drive não encontrado na unidade E", {"present E"}},
        {3,
         "E",
         true,
         false,
         0,
         "Não é possível gravar no CD da unidade E",
         {"present E", "writable E"}},
        {4,
         "e",
         true,
         true,
         -1,
         "Arquivo maior que o espaço livre na Unidade de Disco. Libere espaço na unidade e tente "
         "novamente.",
         {"present E", "writable E", "free E"}},
        {2,
         "e",
         true,
         true,
         -1,
         "Arquivo maior que o espaço livre no Pen-Drive. Libere espaço na unidade e tente "
         "novamente.",
         {"present E", "writable E", "free E"}},
        {3, "e", false, true, 0, "CD Regravável não encontrado na unidade E", {"present E"}},
        {4, "e", false, true, 0, "Disco não encontrado na unidade E", {"present E"}},
        {2,
         "e",
         true,
         false,
         0,
         "Não é possível gravar no Pen-Drive da unidade E",
         {"present E", "writable E"}},
        {4,
         "e",
         true,
         false,
         0,
         "Não é possível gravar na Unidade de Disco E",
         {"present E", "writable E"}},
        // The diskette: letter A, not asked, presence not tested.
        {1, "", std::nullopt, false, 0, "Disquete não encontrado na unidade A", {"writable A"}},
        {1,
         "",
         std::nullopt,
         true,
         -1,
         "Arquivo maior que o espaço livre no disquete. Utilize Pen-Drive, CD Regravável ou "
         "outra Unidade de Disco.",
         {"writable A", "free A"}},
        // As large as the free space: passes.
        {4, "e", true, true, 0, "", {"present E", "writable E", "free E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        ui_ = {};
        os_->probes.clear();
        fs::remove_all(pen_ / "SISTEMA");
        os_->present = c.present;
        os_->writable = c.writable;
        const int64_t delta = c.freeMinusSize;
        os_->freeBytes = [this, delta] {
            return static_cast<uint64_t>(
                static_cast<int64_t>(fs::file_size(install_ / "TRANBOFF.ARJ")) + delta);
        };
        script(true, c.unit,
               c.letter.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.letter});
        maintenance::GERA_ARQ_TRANS(*ctx_);
        EXPECT_EQ(os_->probes, c.probes);
        if (c.stop.empty()) {
            EXPECT_TRUE(stops().empty());
            EXPECT_TRUE(fs::exists(pen_ / "SISTEMA" / "TRANBOFF.ARJ"));
            EXPECT_TRUE(ui_.mainWindowClosed);
        } else {
            EXPECT_EQ(stops(), std::vector<std::string>{"Atenção|" + c.stop});
            EXPECT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));  // kept for a later try
            EXPECT_FALSE(ui_.mainWindowClosed);
        }
        EXPECT_EQ(ui_.callsOf("dlgget").size(), c.unit == 1 ? 0u : 1u);
    }
}

TEST_F(GenerateTest, TheLetterRuleAsksAgainUntilDOrAbove) {
    makeSource();
    script(true, 2, {"c", "B", "a", "e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(ui_.callsOf("dlgget").size(), 4u);
    EXPECT_EQ(stops(),
              std::vector<std::string>(3, "Atenção|A letra do Pen-Drive deve ser D ou superior."));
    EXPECT_TRUE(fs::exists(pen_ / "SISTEMA" / "TRANBOFF.ARJ"));

    // The other units name themselves in their rule.
    ui_ = {};
    script(true, 3, {"c", "e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(stops(),
              std::vector<std::string>{"Atenção|A letra do CD Regravável deve ser D ou superior."});
    EXPECT_EQ(ui_.callsOf("dlgget").at(0).text, "Letra do CD Regravável (CD-RW)");
    ui_ = {};
    script(true, 4, {"c", "e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(stops(), std::vector<std::string>{
                           "Atenção|A letra da Unidade de Disco deve ser D ou superior."});
    EXPECT_EQ(ui_.callsOf("dlgget").at(0).text, "Letra da Unidade de Disco (HD)");
}

TEST_F(GenerateTest, TheChosenUnitIsRememberedEvenWhenItsChecksFail) {
    makeSource();
    os_->present = false;
    script(true, 2, {"e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(ui_.callsOf("tipomidia").at(0).text, "1");  // no settings file yet: diskette
    ui_ = {};
    script(true, 3, {"e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(ui_.callsOf("tipomidia").at(0).text, "2");
    EXPECT_FALSE(vars_.exists("NTIPMIDIA"));  // private to the operation

    // The settings file holds the whole number 3 (width 10), as every other reader expects.
    fs::path saved;
    for (auto& e : fs::directory_iterator(install_))
        if (e.path().filename().string().size() == 12 &&
            e.path().filename().string().rfind("TipMidia.", 0) == 0)
            saved = e.path();
    std::string expected(41, '\0');
    expected.replace(0, 9, "NTIPMIDIA");
    expected[11] = '\xCE';
    expected[16] = 10;
    expected.replace(32, 8, std::string("\0\0\0\0\0\0\x08\x40", 8));
    expected[40] = '\x1A';
    EXPECT_EQ(read(saved), expected);
}

TEST_F(GenerateTest, ASavedUnitThatIsNoNumberOrZeroStartsOnTheDiskette) {
    makeSource();
    os_->present = false;
    const std::pair<rt::MemValue, std::string> cases[] = {
        {rt::Number::whole(0), "1"},
        {std::string("2"), "1"},
        {rt::Number::whole(4), "4"},
    };
    for (const auto& [value, shown] : cases) {
        rt::MemVars saved;
        saved.setPublic("NTIPMIDIA", value);
        shared::MEMSAVE({saved, errors_, *os_}, "TipMidia.MEM", "NTIPMIDIA");
        ui_ = {};
        script(true, 2, {"e"});
        maintenance::GERA_ARQ_TRANS(*ctx_);
        EXPECT_EQ(ui_.callsOf("tipomidia").at(0).text, shown);
    }
}

TEST_F(GenerateTest, ATargetFolderThatCannotBeMadeKeepsTheLocalArchive) {
    makeSource();
    os_->present = true;
    os_->writable = true;
    os_->freeBytes = [] { return uint64_t{1} << 40; };
    script(true, 2, {" "});  // OK on the blank letter
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(stops(), (std::vector<std::string>{
                           "Atenção|Não foi possível criar a pasta  :\\SISTEMA para gravar o "
                           "arquivo TRANBOFF.ARJ"}));
    EXPECT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));
    EXPECT_TRUE(ui_.mainWindowClosed);
}

TEST_F(GenerateTest, AFailedCopyIsOfferedAgainThenKeepsTheLocalArchive) {
    makeSource();
    fs::create_directories(pen_ / "SISTEMA" / "TRANBOFF.ARJ");  // a folder where the file goes
    script(true, 2, {"e"});
    ui_.errorAnswers = {rt::Ui::ErrorChoice::Retry, rt::Ui::ErrorChoice::Default};
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(ui_.callsOf("error").size(), 2u);
    EXPECT_EQ(stops(), (std::vector<std::string>{
                           "Atenção|Não foi possível gravar o arquivo E:\\SISTEMA\\TRANBOFF.ARJ"}));
    EXPECT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));
    EXPECT_TRUE(ui_.mainWindowClosed);
}

// A unit letter naming the folder the archive is in: the archive is the target itself, and it
// is neither deleted nor copied over itself.
TEST_F(GenerateTest, AUnitThatIsTheInstallationsOwnFolderKeepsTheArchive) {
    os::DriveTable table = tableFor(driveC_, pen_);
    table.add({'D', driveC_.string(), false});  // the same disk under a second letter
    makeContext(std::move(table));
    makeSource();
    os_->freeBytes = [] { return uint64_t{1} << 40; };
    script(true, 4, {"d"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_TRUE(ui_.callsOf("error").empty());
    EXPECT_EQ(stops(), (std::vector<std::string>{
                           "Atenção|Não foi possível gravar o arquivo D:\\SISTEMA\\TRANBOFF.ARJ"}));
    ASSERT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));
    EXPECT_EQ(read(install_ / "TRANBOFF.ARJ").substr(0, 2), "\x60\xEA");
    EXPECT_TRUE(ui_.mainWindowClosed);
}

TEST_F(GenerateTest, DeepTargetFoldersAreMadeLevelByLevel) {
    fs::create_directories(driveC_ / "EMPRESA" / "SISTEMA");
    enter(driveC_ / "EMPRESA" / "SISTEMA");
    putDosArchiver(fs::current_path());
    write(fs::current_path() / "A.DBF", "a");
    script(true, 2, {"e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(read(pen_ / "EMPRESA" / "SISTEMA" / "TRANBOFF.ARJ").substr(0, 2), "\x60\xEA");
}

TEST_F(GenerateTest, AtTheRootOfADriveTheArchiveGoesToTheUnitsRoot) {
    makeContext(tableFor(install_, pen_));
    putDosArchiver(install_);
    write(install_ / "A.DBF", "a");
    script(true, 2, {"e"});
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(ui_.callsOf("yesno").at(1).text,
              "Foi gerado o arquivo C:\\\\TRANBOFF.ARJ. Deseja copiar o arquivo em outra "
              "unidade de armazenamento ?");
    EXPECT_TRUE(fs::exists(pen_ / "TRANBOFF.ARJ"));
    EXPECT_EQ(ui_.callsOf("info").at(0).text, "O arquivo foi copiado para E:\\\\TRANBOFF.ARJ");
}

// The launcher's program folder may hold batch files of the same names (left from another
// installation, or a stray copy): the ones just written in the installation directory run.
TEST_F(GenerateTest, TheBatchFilesRunAreTheOnesWrittenInTheInstallation) {
    const fs::path programFolder = base_ / "bin";
    write(programFolder / "COPIBOFF.BAT", "@EXIT\r\n");
    write(programFolder / "RESTBOFF.BAT", "@EXIT\r\n");
    makeSource();
    os_->setLauncherDir(programFolder.string());
    ui_.yesNoAnswers = {true, false};
    maintenance::GERA_ARQ_TRANS(*ctx_);
    EXPECT_TRUE(stops().empty());
    ASSERT_TRUE(fs::exists(install_ / "TRANBOFF.ARJ"));

    fs::rename(install_ / "TRANBOFF.ARJ", other_ / "TRANBOFF.ARJ");
    enter(other_);
    os_->setLauncherDir(programFolder.string());
    putDosArchiver(other_);
    ui_ = {};
    ui_.yesNoAnswers = {true, true};
    maintenance::RESTAURA_ARQ_TRANS(*ctx_);
    EXPECT_EQ(ui_.callsOf("info").size(), 1u);
    EXPECT_EQ(read(other_ / "BIL/CADEMP.DBF"), "empresa");
    EXPECT_EQ(read(programFolder / "RESTBOFF.BAT"), "@EXIT\r\n");
}

TEST_F(GenerateTest, TheMenuRunsTheChosenOperation) {
    ui_.choiceAnswers = {299};
    maintenance::MENU_TRANS_BOFF(*ctx_);
    EXPECT_EQ(ui_.transcript(), std::vector<std::string>{"menutransboff||"});
    ui_ = {};
    ui_.choiceAnswers = {201};
    ui_.yesNoAnswers = {false};
    maintenance::MENU_TRANS_BOFF(*ctx_);
    EXPECT_EQ(ui_.callsOf("yesno").at(0).text, kConfirmGeneration);
    EXPECT_TRUE(fs::exists(install_ / "COPIBOFF.BAT"));
    ui_ = {};
    ui_.choiceAnswers = {202};
    ui_.yesNoAnswers = {false};
    maintenance::MENU_TRANS_BOFF(*ctx_);
    EXPECT_TRUE(fs::exists(install_ / "RESTBOFF.BAT"));
}

}  // namespace
}  // namespace maintenance_test

// Re-indexing: which module program starts, with which argument, in which directory (scripts
// that log their directory and arguments).
#include "maintenance/reindex.h"

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "installation_fixture.h"

namespace maintenance_test {
namespace {

const std::string kWarning =
    "A indexação de arquivos exige uso exclusivo do sistema, isto é, o sistema não pode estar "
    "aberto em nenhum outro computador da rede. Antes de confirmar, certifique-se desta "
    "situação. Se a indexação for executada com o sistema aberto em outro computador, pode "
    "haver danificação dos arquivos de dados. Confirma a indexação de arquivos ?";

class ReindexTest : public InstallationTest {
  protected:
    // A module program that logs "directory|program|arguments" and nothing else.
    void program(const std::string& name) {
        const fs::path file = install_ / name;
        write(file, "#!/bin/sh\necho \"$(basename \"$(pwd)\")|$(basename \"$0\")|$*\" >> '" +
                        (base_ / "started.log").string() + "'\n");
        fs::permissions(file, fs::perms::owner_all);
    }
    // The lines of the log once `count` programs have written (they run detached).
    std::multiset<std::string> started(size_t count) {
        std::multiset<std::string> lines;
        for (int i = 0; i < 300; ++i) {
            lines.clear();
            std::ifstream in(base_ / "started.log");
            for (std::string l; std::getline(in, l);) lines.insert(l);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // no extra one comes
        std::ifstream in(base_ / "started.log");
        lines.clear();
        for (std::string l; std::getline(in, l);) lines.insert(l);
        return lines;
    }
};

TEST_F(ReindexTest, StartsTheFirstProgramFoundOfEachStepInItsDataDirectory) {
    for (const char* dir : {"BNK", "ARC", "BIL", "TXB", "FXA", "STK"})
        fs::create_directories(install_ / dir);
    for (const char* p : {"XBNK.EXE", "BNK.EXE", "ARC.EXE", "XFRB.EXE", "XSHOP.EXE", "BIL.EXE",
                          "TXB.EXE", "XLDG.EXE", "XFXA.EXE", "XPAY.EXE", "XRNT.EXE"})
        program(p);
    ui_.yesNoAnswers = {true};
    EXPECT_TRUE(maintenance::INDEXACAO(*ctx_).finished);

    const auto box = ui_.callsOf("yesno").at(0);
    EXPECT_EQ(box.title, "Aviso Importante !!!");
    EXPECT_EQ(box.text, kWarning);
    EXPECT_FALSE(box.defaultYes);
    EXPECT_EQ(ui_.calls.size(), 1u);  // no other box
    EXPECT_EQ(started(6),
              (std::multiset<std::string>{"BNK|XBNK.EXE|INDEXA", "ARC|ARC.EXE|INDEXA",
                                          "BIL|XFRB.EXE|INDEXA", "BIL|XSHOP.EXE|INDEXA",
                                          "BIL|BIL.EXE|INDEXA", "FXA|XFXA.EXE|INDEXA"}));
    EXPECT_EQ(fs::current_path(), install_);
}

TEST_F(ReindexTest, NoStartsWhenDeclinedOrWithoutDataDirectories) {
    program("XBNK.EXE");
    program("XFXA.EXE");
    fs::create_directories(install_ / "BNK");
    ui_.yesNoAnswers = {false};
    const rt::Outcome declined = maintenance::INDEXACAO(*ctx_);
    EXPECT_FALSE(declined.finished);
    EXPECT_EQ(declined.why, "A indexação não foi confirmada.");
    fs::remove_all(install_ / "BNK");
    ui_.yesNoAnswers = {true};
    EXPECT_TRUE(maintenance::INDEXACAO(*ctx_).finished);  // nothing to do is done
    EXPECT_TRUE(started(0).empty());
    EXPECT_EQ(ui_.calls.size(), 2u);
    EXPECT_EQ(fs::current_path(), install_);
}

TEST_F(ReindexTest, OneProgramStartTellsWhatIsMissing) {
    program("XEQP.EXE");
    struct Case {
        const char* name;
        const char* stop;
    };
    const Case cases[] = {
        {"XSVB", "Falta o arquivo XSVB.EXE ou "},
        {"PAYROLL", "Falta o arquivo  ou PAYROLL.EXE"},
        {"XCUS", "Falta o arquivo XCUS.EXE ou CUS.EXE"},
        {"XEQP", "Não foi possível executar: XEQP.EXE"},  // no .\EQP directory
    };
    for (const auto& c : cases) {
        ui_ = {};
        std::string told;
        EXPECT_FALSE(maintenance::INDEXA(*ctx_, c.name, &told));
        ASSERT_EQ(ui_.calls.size(), 1u) << c.name;
        EXPECT_EQ(ui_.calls[0].kind + "|" + ui_.calls[0].title + "|" + ui_.calls[0].text,
                  std::string("stop|Aviso|") + c.stop);
        EXPECT_EQ(told, c.stop);
        EXPECT_EQ(fs::current_path(), install_);
    }
    EXPECT_TRUE(started(0).empty());
}

TEST_F(ReindexTest, DerivedNamesDecideTheProgramAndItsDirectory) {
    for (const char* dir : {"PAY", "STK", "BIL", "ARC", "RNT"})
        fs::create_directories(install_ / dir);
    for (const char* p : {"PAYROLL.EXE", "XMFG.EXE", "XPKL.EXE", "CUS.EXE", "XRNT.EXE", "RNT.EXE"})
        program(p);
    for (const char* name : {"PAYROLL", "XMFG", "XPKL", "XCUS", "XRNT"})
        maintenance::INDEXA(*ctx_, name);
    EXPECT_TRUE(ui_.calls.empty());
    EXPECT_EQ(started(5), (std::multiset<std::string>{
                              "PAY|PAYROLL.EXE|INDEXA", "STK|XMFG.EXE|INDEXA",
                              "BIL|XPKL.EXE|INDEXA", "ARC|CUS.EXE|INDEXA", "RNT|XRNT.EXE|INDEXA"}));
}

TEST_F(ReindexTest, ALauncherAtTheRootOfItsDriveStartsFromTheRoot) {
    makeContext(tableFor(install_, pen_));
    enter(install_);
    fs::create_directories(install_ / "FXA");
    program("XFXA.EXE");
    ui_.yesNoAnswers = {true};
    maintenance::INDEXACAO(*ctx_);
    EXPECT_EQ(started(1), std::multiset<std::string>{"FXA|XFXA.EXE|INDEXA"});
    EXPECT_EQ(fs::current_path(), install_);
}

// A launcher folder with a blank: the module program starts, never a program named after the
// folder's first word.
TEST_F(ReindexTest, ALauncherFolderWithABlankStartsTheModuleProgram) {
    const fs::path spaced = driveC_ / "SISTEMAS VD";
    fs::create_directories(spaced / "FXA");
    write(driveC_ / "SISTEMAS",
          "#!/bin/sh\necho \"trap|$*\" >> '" + (base_ / "started.log").string() + "'\n");
    fs::permissions(driveC_ / "SISTEMAS", fs::perms::owner_all);
    install_ = spaced;
    enter(spaced);
    program("XFXA.EXE");
    ui_.yesNoAnswers = {true};
    maintenance::INDEXACAO(*ctx_);
    EXPECT_EQ(started(1), std::multiset<std::string>{"FXA|XFXA.EXE|INDEXA"});
    EXPECT_EQ(fs::current_path(), spaced);
}

}  // namespace
}  // namespace maintenance_test

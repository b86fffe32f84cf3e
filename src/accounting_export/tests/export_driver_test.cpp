// The accounting export from end to end on a small installation: the company code, the period,
// the period file, the six file steps under the hourglass, the two addresses kept in their
// settings files, and the archive mailed to the real SMTP test server on 127.0.0.1.
#include "accounting_export/export_driver.h"

#include <algorithm>
#include <cstdio>

#include "export_driver_installation.h"
#include "platform/runtime/code_page.h"

namespace accounting_test {
namespace {

const std::string kOffice = "escritorio@contab.com.br";
const std::string kOwn = "eu@firma.com.br";
const std::string kMarch = "KRIX_01032024_31032024.ZIP";
const std::string kBadAddress = "Endereço de e-mail inválido.";
const std::string kAddressPicture(50, 'X');

// A text as the fifty-character edit hands it back: padded with blanks.
std::string typed(std::string text) {
    if (text.size() < 50) text.resize(50, ' ');
    return text;
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class ExportDriver : public ExportDriverInstallation {
  protected:
    rt::Outcome run() {
        Context c = ctx();
        return accounting::EXPORTAMASTERMAQ(c);
    }
    // The company code 7, the proposed period kept, and these two addresses typed.
    void answer(const std::string& office, const std::string& own) {
        ui_.numberAnswers.push_back(7);
        ui_.textAnswers.push_back(typed(office));
        ui_.textAnswers.push_back(typed(own));
    }
    std::string full(const std::string& name) const { return "C:\\SISTEMA\\MMQ\\" + name; }
    std::string entries(const std::string& archive) const {
        return output("unzip -Z1 '" + (mmq() / archive).string() + "'");
    }
    // "MMQ/<name>" of each text file of the folder, in the order the listing gives them.
    std::string listedTexts() const {
        std::string list;
        for (const std::string& name : os_->listFiles(".\\MMQ", "*.TXT"))
            list += "MMQ/" + name + "\n";
        return list;
    }
    std::string savedFile(const std::string& name) const { return readFile(install_ / name); }

    const std::vector<std::string> kUpToThePeriod = {
        "dlgget|Confirme|Código da KRIX no sistema Mastermaq",
        "periodo||01/03/2024-31/03/2024",
    };
};

TEST_F(ExportDriver, TheMonthGoesOutWholeAndTheAddressesAreOfferedAgain) {
    startTlsServer(config_);
    answer("   Escritorio@CONTAB.com.br", " Eu@Firma.COM.br");
    std::vector<std::string> cursor;  // each start and end of the hourglass, with what it saw
    ui_.onBusy = [&](bool on) {
        cursor.push_back(std::string(on ? "on" : "off") + (mmqHas("DATA.TXT") ? " DATA" : "") +
                         (mmqHas("SRC.TXT") ? " SRC" : "") +
                         (mmqHas("FMVI4007.TXT") ? " FMVI4" : "") + " dialogs " +
                         std::to_string(ui_.callsOf("dlgget").size()));
    };
    const rt::Outcome outcome = run();
    EXPECT_TRUE(outcome.finished) << outcome.why;

    std::vector<std::string> expected = kUpToThePeriod;
    expected.insert(
        expected.end(),
        {"dlgget|Informe|E-mail do escritório contábil:", "dlgget|Informe|Seu endereço de e-mail:",
         "wait|Aguarde|Gerando arquivo " + full(kMarch),
         "wait|Aguarde|Enviando o arquivo " + full(kMarch) + " para " + kOffice,
         "info|Information|O arquivo " + full(kMarch) + " foi enviado para " + kOffice});
    EXPECT_EQ(ui_.transcript(), expected);
    EXPECT_EQ(ui_.shownTexts, (std::vector<std::pair<std::string, std::string>>{
                                  {typed(""), kAddressPicture}, {typed(""), kAddressPicture}}));
    // The file steps, and they alone, under the hourglass (VDMAIL's own comes and goes inside
    // the wait window).
    ASSERT_GE(cursor.size(), 2u);
    EXPECT_EQ(cursor[0], "on DATA dialogs 1");
    EXPECT_EQ(cursor[1], "off DATA SRC FMVI4 dialogs 1");
    EXPECT_EQ(ui_.busyDepth, 0);

    EXPECT_EQ(mmqFile("DATA.TXT"), "01/03/202431/03/2024");
    // The invoice references run from 1 (XREF in columns 18 to 25 of each 394-character line).
    const std::string fmvim = mmqFile("FMVIM007.TXT");
    std::vector<std::string> xrefs;
    for (size_t at = 0; at + 396 <= fmvim.size(); at += 396)
        xrefs.push_back(fmvim.substr(at + 17, 8));
    std::sort(xrefs.begin(), xrefs.end());
    EXPECT_EQ(xrefs, (std::vector<std::string>{"00000001", "00000002", "00000003", "00000004",
                                               "00000005"}));
    // Every text file of the folder, in its listing's order, and only this export's.
    EXPECT_EQ(entries(kMarch), listedTexts());
    for (const char* name : {"DATA.TXT", "SRC.TXT", "MATER.TXT", "ESTIN007.TXT", "FMVIM007.TXT",
                             "FMVI2007.TXT", "FMVI4007.TXT"})
        EXPECT_NE(listedTexts().find(std::string("MMQ/") + name + "\n"), std::string::npos) << name;
    EXPECT_EQ(os_->listFiles(".\\MMQ", "*.TXT").size(), 7u);

    EXPECT_EQ(server->file("message-1.part-1"), mmqFile(kMarch));
    const std::string headers = server->file("message-1.headers");
    EXPECT_NE(headers.find("\nTo: " + kOffice + "\nSubject: " + kMarch + " (" + kOwn + ")\n"),
              std::string::npos)
        << headers;
    EXPECT_EQ(savedFile("DSTEMAIL.MEM"), memText("CDSTEMAIL", kOffice));
    EXPECT_EQ(savedFile("SEUEMAIL.MEM"), memText("CSEUEMAIL", kOwn));

    // The next export of the month offers both addresses as kept; the user keeps them (Esc).
    // Its invoice references start again at 1, and its archive replaces the first.
    ui_.calls.clear();
    ui_.shownTexts.clear();
    ui_.numberAnswers.push_back(7);
    EXPECT_TRUE(run().finished);
    EXPECT_EQ(ui_.shownTexts,
              (std::vector<std::pair<std::string, std::string>>{{typed(kOffice), kAddressPicture},
                                                                {typed(kOwn), kAddressPicture}}));
    EXPECT_EQ(ui_.transcript().back(),
              "info|Information|O arquivo " + full(kMarch) + " foi enviado para " + kOffice);
    EXPECT_EQ(mmqFile("FMVIM007.TXT"), fmvim);
    EXPECT_EQ(server->file("message-2.part-1"), mmqFile(kMarch));
    EXPECT_EQ(output("unzip -p '" + (mmq() / kMarch).string() + "' MMQ/FMVIM007.TXT"), fmvim);
    EXPECT_EQ(savedFile("DSTEMAIL.MEM"), memText("CDSTEMAIL", kOffice));
}

TEST_F(ExportDriver, CompanyCodeZeroEndsAtOnce) {
    fs::create_directories(mmq());
    writeFile(mmq() / "SRC.TXT", "antigo");
    writeFile(install_ / "DSTEMAIL.MEM", memText("CDSTEMAIL", kOffice));
    ui_.numberAnswers.push_back(0);
    const rt::Outcome outcome = run();
    EXPECT_EQ(ui_.transcript(),
              std::vector<std::string>{"dlgget|Confirme|Código da KRIX no sistema Mastermaq"});
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.why, "Nenhum código da empresa foi informado.");
    EXPECT_EQ(os_->listFiles(".\\MMQ", "*.*"), std::vector<std::string>{"SRC.TXT"});
    EXPECT_EQ(mmqFile("SRC.TXT"), "antigo");
    EXPECT_FALSE(fs::exists(install_ / "EMPMMQ.MEM"));
    EXPECT_EQ(ui_.busyDepth, 0);
}

// March 2008, the month of "today", proposed and kept: no fiscal record falls in it. The text
// files of an export of another company code go, whatever the case of their names; the
// archive of another period and files of other kinds stay.
TEST_F(ExportDriver, TheProposedMonthOfMarch2008AndTheTextsOfAnotherCode) {
    today_.set(2008, 3, 31);
    fs::create_directories(mmq());
    for (const char* stale :
         {"SRC.TXT", "FMVIM123.TXT", "fmvi2123.txt", "Estin123.Txt", "DATA.TXT"})
        writeFile(mmq() / stale, "da exportação anterior");
    writeFile(mmq() / "KRIX_01022008_29022008.ZIP", "fevereiro");
    writeFile(mmq() / "NOTAS.DOC", "notas");
    startServer(config_, {.auth = "none"});
    answer(kOffice, kOwn);
    EXPECT_TRUE(run().finished);

    EXPECT_EQ(ui_.transcript()[1], "periodo||01/03/2008-31/03/2008");
    const std::string archive = "KRIX_01032008_31032008.ZIP";
    EXPECT_EQ(ui_.transcript().back(),
              "info|Information|O arquivo " + full(archive) + " foi enviado para " + kOffice);
    EXPECT_EQ(mmqFile("DATA.TXT"), "01/03/200831/03/2008");  // 20 bytes, no line end
    EXPECT_EQ(mmqFile("KRIX_01022008_29022008.ZIP"), "fevereiro");
    EXPECT_EQ(mmqFile("NOTAS.DOC"), "notas");
    for (const char* gone : {"SRC.TXT", "FMVIM123.TXT", "fmvi2123.txt", "Estin123.Txt"})
        EXPECT_FALSE(mmqHas(gone)) << gone;
    // The products have lines in every period; no party or invoice has one in this.
    std::vector<std::string> names = os_->listFiles(".\\MMQ", "*.TXT");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DATA.TXT", "ESTIN007.TXT", "MATER.TXT"}));
    EXPECT_EQ(entries(archive), listedTexts());
    EXPECT_EQ(server->file("message-1.part-1"), mmqFile(archive));
}

// The office's address first: a refused one ends the export before the own address is asked.
// Nothing refused is kept, nothing is archived or mailed; an address that passes is kept
// trimmed with only A to Z lowered, accented capitals as typed (code page 1252 in the file).
// An address is one plain local@domain: no second address, no display name, quoting, route or
// group, and no letter that code page 1252 could not keep.
TEST_F(ExportDriver, AddressesAreCheckedBeforeTheyAreKeptOrUsed) {
    startServer(config_, {.auth = "none"});
    const std::string kept = memText("CDSTEMAIL", "antigo@contab.com.br");
    struct Case {
        std::string office, own;
        std::string refused;     // the address as edited in the stop box's title; "" none
        std::string officeKept;  // DSTEMAIL.MEM afterwards (code page 1252)
        bool ownKept = false;
    };
    const std::vector<Case> cases = {
        {"escritorio.contab.com.br", kOwn, typed("escritorio.contab.com.br"), ""},
        {"", kOwn, typed(""), ""},
        {kOffice, "eu.firma.com.br", typed("eu.firma.com.br"), kOffice},
        {"escritorio @contab.com.br", kOwn, typed("escritorio @contab.com.br"), ""},
        {"escritorio@contab@com.br", kOwn, typed("escritorio@contab@com.br"), ""},
        {kOffice + "\r\nBcc:x", kOwn, typed(kOffice + "\r\nBcc:x"), ""},
        {kOffice + "\t", kOwn, typed(kOffice + "\t"), ""},
        {kOffice + "\xC2\x85", kOwn, typed(kOffice + "\xC2\x85"), ""},
        {kOffice, "eu@firma.com.br>,x@y", typed("eu@firma.com.br>,x@y"), kOffice},
        {"<contabil@escritorio.example>", kOwn, typed("<contabil@escritorio.example>"), ""},
        {"contabil@escritorio.example,espiao", kOwn, typed("contabil@escritorio.example,espiao"),
         ""},
        {"contabil@escritorio.example;x@y.z", kOwn, typed("contabil@escritorio.example;x@y.z"), ""},
        {"\"contabil\"@escritorio.example", kOwn, typed("\"contabil\"@escritorio.example"), ""},
        {"contabil(chefe)@escritorio.example", kOwn, typed("contabil(chefe)@escritorio.example"),
         ""},
        {"lista:contabil@escritorio.example", kOwn, typed("lista:contabil@escritorio.example"), ""},
        {"conta\\bil@escritorio.example", kOwn, typed("conta\\bil@escritorio.example"), ""},
        {"contabil@[192.0.2.7]", kOwn, typed("contabil@[192.0.2.7]"), ""},
        {"бухгалтер@escritorio.example", kOwn, typed("бухгалтер@escritorio.example"), ""},
        {kOffice, "Eu <eu@firma.com.br>", typed("Eu <eu@firma.com.br>"), kOffice},
        {"  ESCRITÓRIO@Contab.COM.BR ", kOwn, "", "escrit\xD3rio@contab.com.br", true},
        {"@", kOwn, "", "@", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.office + " / " + c.own);
        ui_.calls.clear();
        writeFile(install_ / "DSTEMAIL.MEM", kept);
        fs::remove(install_ / "SEUEMAIL.MEM");
        fs::remove(mmq() / kMarch);
        answer(c.office, c.own);
        const rt::Outcome outcome = run();
        ui_.textAnswers.clear();

        EXPECT_EQ(savedFile("DSTEMAIL.MEM"),
                  c.officeKept.empty() ? kept : memText("CDSTEMAIL", c.officeKept));
        EXPECT_EQ(fs::exists(install_ / "SEUEMAIL.MEM"), c.ownKept);
        if (c.refused.empty()) {  // on to the archive and the mail, whatever the server says
            EXPECT_EQ(ui_.callsOf("wait").size(), 2u);
            continue;
        }
        const std::vector<std::string> t = ui_.transcript();
        EXPECT_EQ(t.back(), "stop|" + c.refused + "|" + kBadAddress);
        EXPECT_FALSE(outcome.finished);
        EXPECT_EQ(outcome.why.rfind(kBadAddress + " (", 0), 0u) << outcome.why;
        EXPECT_EQ(ui_.callsOf("dlgget").size(), c.officeKept.empty() ? 2u : 3u);
        EXPECT_TRUE(ui_.callsOf("wait").empty());
        EXPECT_FALSE(mmqHas(kMarch));
    }
    // The code-page 1252 address as it was kept is what the next export offers, in UTF-8.
    ui_.shownTexts.clear();
    writeFile(install_ / "DSTEMAIL.MEM", memText("CDSTEMAIL", "escrit\xD3rio@contab.com.br"));
    answer("escritorio.sem.arroba", kOwn);
    run();
    ASSERT_FALSE(ui_.shownTexts.empty());
    EXPECT_EQ(ui_.shownTexts[0].first, "escritÓrio@contab.com.br" + std::string(26, ' '));
}

// An office address with accented letters goes out only through a server that offers
// SMTPUTF8; another one is not told the address at all, and the box says why.
TEST_F(ExportDriver, AnAccentedAddressGoesOnlyToAServerWithSmtpUtf8) {
    const std::string office = "contábil@escritorio.example";
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered);
        ui_.calls.clear();
        server.reset();
        fs::remove_all(serverDir_);
        fs::create_directories(serverDir_);
        startServer(config_, {.auth = "none", .smtputf8 = offered});
        answer(office, kOwn);
        const rt::Outcome outcome = run();
        EXPECT_EQ(outcome.finished, offered) << outcome.why;
        EXPECT_EQ(savedFile("DSTEMAIL.MEM"), memText("CDSTEMAIL",
                                                     "cont\xE1"
                                                     "bil@escritorio.example"));
        std::vector<std::string> rcpt;
        for (const std::string& line : server->log())
            if (line.find(" rcpt ") != std::string::npos) rcpt.push_back(line);
        if (offered) {
            EXPECT_EQ(rcpt, std::vector<std::string>{"1 rcpt " + office + " tls=0 auth=0"});
            EXPECT_EQ(ui_.transcript().back(),
                      "info|Information|O arquivo " + full(kMarch) + " foi enviado para " + office);
            continue;
        }
        EXPECT_TRUE(rcpt.empty());
        EXPECT_EQ(ui_.transcript().back(),
                  "stop|Atenção|O arquivo " + full(kMarch) + " não foi enviado para " + office +
                      ".\nO endereço " + office +
                      " tem letras fora do ASCII, e o servidor de e-mail 127.0.0.1 não aceita "
                      "endereços assim (não oferece SMTPUTF8).");
    }
}

// A send that fails shows the step's stop box and no notice of a sent archive; the archive
// stays in the folder.
TEST_F(ExportDriver, AFailedSendShowsNoSentNotice) {
    testing_support::ClosedPort closed;
    configureMail(config_, closed.port());
    answer(kOffice, kOwn);
    const rt::Outcome outcome = run();
    EXPECT_TRUE(ui_.callsOf("info").empty());
    ASSERT_FALSE(ui_.calls.empty());
    const auto& box = ui_.calls.back();
    EXPECT_EQ(box.kind, "stop");
    EXPECT_EQ(box.title, "Atenção");
    EXPECT_EQ(box.text.rfind("O arquivo " + full(kMarch) + " não foi enviado para " + kOffice, 0),
              0u)
        << box.text;
    EXPECT_TRUE(mmqHas(kMarch));
    // The box on one line for the caller outside the program.
    EXPECT_FALSE(outcome.finished);
    std::string oneLine = box.text;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    EXPECT_EQ(outcome.why, oneLine);
}

// An empty date or a first day after the last stops the export before the folder is touched:
// the last export's text files and period file stay as they were.
TEST_F(ExportDriver, AnEmptyOrInvertedPeriodStopsBeforeAnythingIsDeleted) {
    const rt::Date none;
    const std::vector<std::pair<rt::Date, rt::Date>> periods = {
        {none, march(31)}, {march(1), none}, {none, none}, {march(2), march(1)}};
    fs::create_directories(mmq());
    int hourglass = 0;
    ui_.onBusy = [&](bool) { ++hourglass; };
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(from.toString() + "-" + to.toString());
        ui_.calls.clear();
        writeFile(mmq() / "DATA.TXT", "01/02/202429/02/2024");
        writeFile(mmq() / "SRC.TXT", "de fevereiro");
        ui_.numberAnswers.push_back(7);
        ui_.periodAnswers.push_back({from, to});
        hourglass = 0;
        EXPECT_FALSE(run().finished);

        std::vector<std::string> expected = kUpToThePeriod;
        expected.push_back(
            "stop|Atenção|Período inválido: informe a data inicial e a data final, "
            "sem a inicial depois da final.\nA exportação foi interrompida.");
        EXPECT_EQ(ui_.transcript(), expected);
        EXPECT_EQ(mmqFile("DATA.TXT"), "01/02/202429/02/2024");
        EXPECT_EQ(mmqFile("SRC.TXT"), "de fevereiro");
        EXPECT_FALSE(mmqHas("MATER.TXT"));
        EXPECT_EQ(hourglass, 0);
        EXPECT_FALSE(fs::exists(install_ / "DSTEMAIL.MEM"));
    }
    // A period of one day is a period.
    startServer(config_, {.auth = "none"});
    ui_.calls.clear();
    answer(kOffice, kOwn);
    ui_.periodAnswers.push_back({march(20), march(20)});
    run();
    EXPECT_EQ(mmqFile("DATA.TXT"), "20/03/202420/03/2024");
    EXPECT_EQ(ui_.callsOf("info").size(), 1u);
}

// A step that ends the program (a party with an invalid CNPJ) ends the export with it; the
// hourglass goes with the unwinding, and no address is asked.
TEST_F(ExportDriver, AStepThatEndsTheProgramTakesTheHourglassWithIt) {
    write(booksWithAnInvalidCnpj());
    answer(kOffice, kOwn);
    EXPECT_THROW(run(), rt::ProgramExit);
    EXPECT_EQ(ui_.busyDepth, 0);
    EXPECT_EQ(ui_.callsOf("dlgget").size(), 1u);
    EXPECT_EQ(ui_.calls.back().kind, "stop");
    EXPECT_FALSE(fs::exists(install_ / "DSTEMAIL.MEM"));
}

}  // namespace
}  // namespace accounting_test

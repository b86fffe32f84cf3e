#include "accounting_export/export_driver.h"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounting_export/archive_and_mail.h"
#include "accounting_export/export_state.h"
#include "accounting_export/export_tables.h"
#include "accounting_export/invoice_items.h"
#include "accounting_export/invoice_references.h"
#include "accounting_export/invoice_tax_lines.h"
#include "accounting_export/invoices_file.h"
#include "accounting_export/materials.h"
#include "accounting_export/opening_stock.h"
#include "accounting_export/parties_file.h"
#include "accounting_export/table_creation.h"
#include "platform/context/context.h"
#include "platform/net/mail_message.h"
#include "platform/runtime/code_page.h"
#include "shared/mem_file.h"

namespace accounting {

namespace {

constexpr const char* kTitle = "Atenção";
constexpr const char* kCaption = "Informe";
constexpr const char* kBadAddress = "Endereço de e-mail inválido.";
constexpr const char* kBadPeriod =
    "Período inválido: informe a data inicial e a data final, sem a inicial depois da final.\n"
    "A exportação foi interrompida.";
constexpr size_t kAddressWidth = 50;
// For the caller outside the program only: the user chose to end here, and saw no box.
constexpr const char* kNoCompanyCode = "Nenhum código da empresa foi informado.";

// An address the user is asked for, and the settings file that keeps it for the next export.
struct AddressSetting {
    const char* file;
    const char* variable;
    const char* prompt;
};
constexpr AddressSetting kOfficeAddress{"DSTEMAIL.MEM", "CDSTEMAIL",
                                        "E-mail do escritório contábil:"};
constexpr AddressSetting kOwnAddress{"SEUEMAIL.MEM", "CSEUEMAIL", "Seu endereço de e-mail:"};

rt::Date firstOfMonth(rt::Date day) {
    return rt::Date::fromYmd(day.year(), day.month(), 1);
}

rt::Date lastOfMonth(rt::Date day) {
    const bool december = day.month() == 12;
    const rt::Date next = rt::Date::fromYmd(december ? day.year() + 1 : day.year(),
                                            december ? 1 : day.month() + 1, 1);
    return rt::Date::fromJulian(next.julian() - 1);
}

size_t characters(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
bool hasControl(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < utf8.size() && (unsigned char)utf8[i + 1] <= 0x9F) return true;
    }
    return false;
}

// The address as edited may become the recipient of the mail and a line of its header: it must
// be one plain address, local part "@" domain. Nothing in it may end the line or the command
// early, name a second address (comma, semicolon), or bring the syntax of a display name, a
// quoted or routed address or a group (angle brackets, quotes, parentheses, colon, backslash,
// square brackets). It is kept in code page 1252: a letter that page lacks would come back as
// "?", another address.
bool acceptable(const std::string& edited) {
    const std::string address = rt::trim(edited);
    const size_t at = address.find('@');
    return at != std::string::npos && address.find('@', at + 1) == std::string::npos &&
           !hasControl(edited) && net::MailMessage::addressUsable(address) &&
           rt::ansiToUtf8(rt::utf8ToAnsi(address)) == address;
}

// Offers the address saved last time, padded to the width of the edit, and keeps what the user
// confirms: trimmed, letters A to Z in lower case, in its settings file (code page 1252, as
// every settings file). Nothing when the address is refused, after the stop box.
std::optional<std::string> askAddress(Context& ctx, const AddressSetting& setting,
                                      rt::Outcome& outcome) {
    rt::MemVars::Frame frame(ctx.vars);
    const shared::MemFileDeps mem{ctx.vars, ctx.errors, ctx.os};
    ctx.vars.setPrivate(setting.variable, std::string(kAddressWidth, ' '));
    if (ctx.os.fileExists(setting.file)) shared::MEMRESTORE(mem, setting.file);

    // A file written elsewhere may hold another kind of value there: it offers blanks.
    std::string address = rt::ansiToUtf8(ctx.vars.text(setting.variable));
    const size_t shown = characters(address);
    if (shown < kAddressWidth) address.append(kAddressWidth - shown, ' ');
    ctx.ui.dlgGet(kCaption, setting.prompt, address, std::string(kAddressWidth, 'X'));

    if (!acceptable(address)) {
        ctx.ui.msgStop(kBadAddress, address);
        outcome = rt::Outcome::stopped(std::string(kBadAddress) + " (" + rt::trim(address) + ")");
        return std::nullopt;
    }
    const std::string kept = rt::lowerAscii(rt::trim(rt::utf8ToAnsi(address)));
    ctx.vars.assign(setting.variable, kept);
    shared::MEMSAVE(mem, setting.file, setting.variable);
    // Mailed as it was kept, so that the next export offers the address this one used.
    return rt::ansiToUtf8(kept);
}

std::string inFolder(const std::string& name) {
    return std::string(tables::kFolder) + "\\" + name;
}

// DATA.TXT: both days as dd/mm/yyyy, 20 characters with no line end, read by position.
void writePeriodFile(Context& ctx, const ExportState& state) {
    try {
        std::ofstream out(ctx.os.hostPath(inFolder("DATA.TXT")),
                          std::ios::binary | std::ios::trunc);
        out << state.ddataIni.toString() << state.ddataFim.toString();
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

rt::Outcome EXPORTAMASTERMAQ(Context& ctx) {
    std::string stopText;
    const std::optional<std::string> suffix = CRIARDBFMMQ(ctx, &stopText);
    if (!suffix) return rt::Outcome::stopped(stopText.empty() ? kNoCompanyCode : stopText);

    ExportState state;
    state.suffix = *suffix;
    state.nxref = 1;
    const rt::Date today = rt::Date::today();
    state.ddataIni = firstOfMonth(today);
    state.ddataFim = lastOfMonth(today);
    ctx.ui.periodo(state.ddataIni, state.ddataFim);
    // The dialog has no cancel and lets an empty or inverted period through: such a period
    // would select nothing and still replace the last export's files with empty ones.
    if (state.ddataIni.empty() || state.ddataFim.empty() || state.ddataFim < state.ddataIni) {
        ctx.ui.msgStop(kBadPeriod, kTitle);
        return rt::Outcome::stopped(kBadPeriod);
    }
    const std::string archive = archiveName(state.ddataIni, state.ddataFim);

    // The text files of earlier exports, of any company code: only this export's go out.
    for (const std::string& name : ctx.os.listFiles(std::string(tables::kFolder), "*.TXT"))
        ctx.os.deleteFile(inFolder(name));
    writePeriodFile(ctx, state);

    {
        rt::Ui::BusyCursor busy(ctx.ui);
        SRC(ctx, state);
        MATER(ctx, state);
        ESTIN(ctx, state);
        InvoiceReferences references;
        FMVIM(ctx, state, references);
        FMVI2(ctx, state, references);
        FMVI4(ctx, state, references);
    }

    rt::Outcome refused;
    const std::optional<std::string> office = askAddress(ctx, kOfficeAddress, refused);
    if (!office) return refused;
    const std::optional<std::string> own = askAddress(ctx, kOwnAddress, refused);
    if (!own) return refused;

    std::vector<std::string> files;
    for (const std::string& name : ctx.os.listFiles(std::string(tables::kFolder), "*.TXT"))
        files.push_back(inFolder(name));
    // The step has told the user why when the archive was not made or not accepted.
    std::string notSent;
    if (!archiveAndMail(ctx, archive, files, *office, *own, &notSent))
        return rt::Outcome::stopped(notSent);
    ctx.ui.msgInfo("O arquivo " + exportFolderPath(ctx, archive) + " foi enviado para " + *office);
    return rt::Outcome::done();
}

}  // namespace accounting

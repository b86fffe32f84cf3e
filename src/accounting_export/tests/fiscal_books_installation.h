#pragma once
// A small fiscal-books installation (.\TXB) made by the engine, with compound indexes composed
// byte by byte as the module would leave them: several tags per file whose orders (creation
// order) differ from their alphabetical order, keys computed here from the records and not by
// the code under test. Records are appended out of date order, so that record order, index
// order and the order of the period all differ. Also the export's tables, the period, a text
// viewer that records what it was shown, and a sleeper that does not sleep.
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "accounting_export/export_state.h"
#include "accounting_export/table_creation.h"
#include "export_installation.h"
#include "fiscal_books_layouts.h"
#include "platform/runtime/clock.h"
#include "support/cdx_composer.h"
#include "support/instant_sleeper.h"

namespace accounting_test {

struct Client {  // LISCLI (also LISEMI, with the supplier's field names)
    std::string name, number, state = "SP", registration = "ISENTO", street = "RUA A";
    double houseNumber = 10;
    std::string complement, district = "CENTRO", city = "SAO PAULO", postalCode = "01001000",
                            phone = "1133334444", ibge = "3550308";
    bool deleted = false;
};

struct Fiscal {  // TIPO50
    std::string sit = "1", cgc, num, cfop, state = "SP", series = "1", subSeries;
    rt::Date date;
    double value = 0, base = 0, rate = 0, icms = 0, exempt = 0;
    std::string remark, exitNumber, species = "NF", issuer, model = "01", obs;
    rt::Date issued;
    bool deleted = false;
};

struct Ipi {  // TIPO51, keyed like the fiscal record it belongs to
    std::string sit, issuer, series, subSeries, num, cfop;
    double rate = 0, base = 0, tax = 0, exempt = 0;
    std::string remark;
};

struct Item {  // TIPO50P (exits) and TIPO50PE (entries)
    std::string series, subSeries, num, invoiceCfop, cgc, product, cfop;
    double quantity = 0, price = 0, rate = 0, discount = 0, ipi = 0;
    bool deleted = false;
};

struct FiscalBooks {
    std::vector<Client> clients, suppliers;
    std::vector<Fiscal> fiscal;
    std::vector<Ipi> ipi;
    std::vector<Item> exitItems, entryItems;
    std::vector<std::string> companyStates = {"SP"};  // TIPO10, first record first
    bool firstCompanyRecordDeleted = false;
};

inline std::string digitsOnly(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    return out;
}

inline std::string padded(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

class FiscalBooksInstallation : public ExportInstallation {
  protected:
    void SetUp() override {
        ExportInstallation::SetUp();
        fs::create_directories(install_ / "TXB");
        // The text viewer: records its arguments and, a moment later, what the report held when
        // it was shown; a step that did not wait for it would return before that is written.
        viewer_ = root_ / "viewer.sh";
        writeFile(viewer_, "#!/bin/sh\necho \"$@\" >> '" + (root_ / "viewer.log").string() +
                               "'\nsleep 0.2\ncat \"$1\" >> '" + (root_ / "viewer.seen").string() +
                               "'\n");
        ::chmod(viewer_.c_str(), 0755);
        os_->setTextViewer(viewer_.string());
        state_.ddataIni = rt::Date::fromYmd(2024, 3, 1);
        state_.ddataFim = rt::Date::fromYmd(2024, 3, 31);
    }
    // The thirteen export tables for the company code 7, as the first step leaves them.
    void createExportTables() {
        ui_.numberAnswers.push_back(7);
        Context c = ctx();
        ASSERT_EQ(accounting::CRIARDBFMMQ(c), std::optional<std::string>("007"));
        state_.suffix = "007";
    }

    void write(const FiscalBooks& b) {
        writeRegister(b.clients, "LISCLI",
                      {"NOME", "CGC", "ESTADO", "INSC", "ENDERECO", "NUMERO", "COMPLEMTO", "BAIRRO",
                       "CIDADE", "CEP", "FONE", "CODIBGE"});
        writeRegister(b.suppliers, "LISEMI",
                      {"LISEMINOM", "LISEMICGC", "LISEMIEST", "LISEMIINS", "LISEMIEND", "NUMERO",
                       "COMPLEMTO", "LISEMIBAI", "LISEMICID", "LISEMICEP", "FONE", "CODIBGE"});
        writeFiscal(b.fiscal);
        writeIpi(b.ipi);
        writeItems(b.exitItems, "TIPO50P", false);
        writeItems(b.entryItems, "TIPO50PE", true);
        std::vector<Rec> company;
        for (const auto& s : b.companyStates) company.push_back({{{"CADEMPEST", s}}});
        if (!company.empty()) company.front().deleted = b.firstCompanyRecordDeleted;
        makeTable(".\\TXB\\TIPO10.DBF", {{"CADEMPNOM", 'C', 30, 0}, {"CADEMPEST", 'C', 2, 0}},
                  company);
    }

    fs::path txb(const std::string& name) const { return install_ / "TXB" / name; }
    std::string viewerLog() const { return readFile(root_ / "viewer.log"); }
    std::string viewerSaw() const { return readFile(root_ / "viewer.seen"); }
    std::string reportFile(const std::string& name) const { return readFile(root_ / "c" / name); }
    std::string mmqFile(const std::string& name) const { return readFile(mmq() / name); }
    bool mmqHas(const std::string& name) const { return fs::exists(mmq() / name); }

    // A compound index from (key, record) entries, tags in creation order.
    void cdx(const std::string& file, std::vector<testing_support::ComposedTag> tags) {
        testing_support::writeCdx(txb(file).string(), std::move(tags));
    }

    accounting::ExportState state_;
    fs::path viewer_;

  private:
    void writeRegister(const std::vector<Client>& list, const std::string& table,
                       const std::vector<std::string> f) {
        std::vector<Rec> recs;
        testing_support::ComposedTag byName{"ZNOME", "LEFT(" + f[0] + ",10)", 10, {}},
            byPostalCode{"MCEP", f[9], 8, {}},
            byNumber{"ACGC", "CHRTRAN(" + f[1] + ",'./-','')", 14, {}};
        uint32_t recno = 0;
        for (const Client& c : list) {
            ++recno;
            recs.push_back({{{f[0], c.name},
                             {f[1], c.number},
                             {f[2], c.state},
                             {f[3], c.registration},
                             {f[4], c.street},
                             {f[5], c.houseNumber},
                             {f[6], c.complement},
                             {f[7], c.district},
                             {f[8], c.city},
                             {f[9], c.postalCode},
                             {f[10], c.phone},
                             {f[11], c.ibge}},
                            c.deleted});
            byName.entries.emplace_back(padded(c.name, 10), recno);
            byPostalCode.entries.emplace_back(c.postalCode, recno);
            byNumber.entries.emplace_back(digitsOnly(c.number), recno);
        }
        makeTable(".\\TXB\\" + table + ".DBF", registerLayout(f), recs);
        // The clients' CNPJ order is their third, the suppliers' their second.
        if (table == "LISCLI")
            cdx(table + ".CDX", {byName, byPostalCode, byNumber});
        else
            cdx(table + ".CDX", {byName, byNumber, byPostalCode});
    }

    void writeFiscal(const std::vector<Fiscal>& list) {
        std::vector<Rec> recs;
        testing_support::ComposedTag byDate{"ZDATA", "DTOS(TOTICMDAT)+TOTICMNUM", 14, {}},
            byNumber{"ANUMERO", "TOTICMNUM+TOTICMSER", 9, {}};
        uint32_t recno = 0;
        for (const Fiscal& r : list) {
            ++recno;
            recs.push_back({{{"TOTICMSIT", r.sit},        {"TOTICMCGC", r.cgc},
                             {"TOTICMNUM", r.num},        {"TOTICMDAT", r.date},
                             {"TOTICMCFO", r.cfop},       {"TOTICMEST", r.state},
                             {"TOTICMSER", r.series},     {"TOTICMSUB", r.subSeries},
                             {"TOTICMVAL", r.value},      {"TOTICMBAS", r.base},
                             {"COMP50ALI", r.rate},       {"TOTICMICM", r.icms},
                             {"TOTICMISE", r.exempt},     {"COMP50OBS", r.remark},
                             {"COMP50NFF", r.exitNumber}, {"COMP50DAT", r.issued},
                             {"COMP50ESP", r.species},    {"COMP50EMI", r.issuer},
                             {"MODELO", r.model},         {"OBS", r.obs}},
                            r.deleted});
            byDate.entries.emplace_back(r.date.dtos() + padded(r.num, 6), recno);
            byNumber.entries.emplace_back(padded(r.num, 6) + padded(r.series, 3), recno);
        }
        makeTable(".\\TXB\\TIPO50.DBF", kFiscalLayout, recs);
        cdx("TIPO50.CDX", {byDate, byNumber});
    }

    void writeIpi(const std::vector<Ipi>& list) {
        std::vector<Rec> recs;
        testing_support::ComposedTag byInvoice{
            "NOTA", "LEFT(TOTIPISIT,1)+COMP51EMI+TOTIPISER+TOTIPISUB+TOTIPINUM", 26, {}};
        uint32_t recno = 0;
        for (const Ipi& r : list) {
            ++recno;
            recs.push_back({{{"TOTIPISIT", r.sit},
                             {"COMP51EMI", r.issuer},
                             {"TOTIPISER", r.series},
                             {"TOTIPISUB", r.subSeries},
                             {"TOTIPINUM", r.num},
                             {"TOTIPICFO", r.cfop},
                             {"COMP51IPI", r.rate},
                             {"TOTIPIBAS", r.base},
                             {"TOTIPIIPI", r.tax},
                             {"TOTIPIISE", r.exempt},
                             {"COMP51OBS", r.remark}}});
            byInvoice.entries.emplace_back(r.sit.substr(0, 1) + padded(r.issuer, 14) +
                                               padded(r.series, 3) + padded(r.subSeries, 2) +
                                               padded(r.num, 6),
                                           recno);
        }
        makeTable(".\\TXB\\TIPO51.DBF", kIpiLayout, recs);
        cdx("TIPO51.CDX", {byInvoice});
    }

    void writeItems(const std::vector<Item>& list, const std::string& table, bool entries) {
        std::vector<Rec> recs;
        testing_support::ComposedTag byProduct{"APRODUTO", "CODPRO", 14, {}},
            byInvoice{
                entries ? "ZITEM" : "NOTA",
                std::string("SERIE+SUBSERIE+NUMERO+LEFT(CFOPNF,1)") + (entries ? "+CGCEMI" : ""),
                entries ? 26 : 12,
                {}};
        uint32_t recno = 0;
        for (const Item& r : list) {
            ++recno;
            recs.push_back({{{"SERIE", r.series},
                             {"SUBSERIE", r.subSeries},
                             {"NUMERO", r.num},
                             {"CFOPNF", r.invoiceCfop},
                             {"CGCEMI", r.cgc},
                             {"CODPRO", r.product},
                             {"QTDPRO", r.quantity},
                             {"VALPRO", r.price},
                             {"CFOP", r.cfop},
                             {"ALIQICM", r.rate},
                             {"VALDESC", r.discount},
                             {"VALIPI", r.ipi}},
                            r.deleted});
            std::string key = padded(r.series, 3) + padded(r.subSeries, 2) + padded(r.num, 6) +
                              padded(r.invoiceCfop, 1).substr(0, 1);
            if (entries) key += padded(r.cgc, 14);
            byInvoice.entries.emplace_back(key, recno);
            byProduct.entries.emplace_back(r.product, recno);
        }
        makeTable(".\\TXB\\" + table + ".DBF", kItemLayout, recs);
        // Exits are sought in their first order, entries in their second.
        if (entries)
            cdx(table + ".CDX", {byProduct, byInvoice});
        else
            cdx(table + ".CDX", {byInvoice, byProduct});
    }

    testing_support::InstantSleeper noSleep_;
};

}  // namespace accounting_test

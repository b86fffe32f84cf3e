#include "audit_bench_installation.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/context/context.h"
#include "platform/runtime/silent_ui.h"
#include "support/audit_sources.h"
#include "support/cdx_composer.h"

namespace fs = std::filesystem;
namespace src = testing_support::audit_sources;
using testing_support::ComposedTag;

namespace audit_bench {

namespace {

std::string digits(size_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*zu", width, v);
    return buf;
}

rt::Date dayOf2008(size_t n) {
    return rt::Date::fromJulian(rt::Date::fromYmd(2008, 1, 1).julian() + int64_t(n % 366));
}

std::string padded(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

// One module table being written: the engine's table opened exclusively, its fields by
// position, and the keys of its tags gathered as records are appended.
class Writer {
  public:
    Writer(dbf::WorkAreas& db, std::string path, const src::Fields& fields,
           std::vector<ComposedTag> tags)
        : db_(db), path_(std::move(path)), tags_(std::move(tags)) {
        db_.create(path_ + ".DBF", fields);
        table_ = db_.use(path_ + ".DBF", "GENERATED", true);
    }
    ~Writer() {
        db_.close("GENERATED");
        testing_support::writeCdx(db_.os().hostPath(path_ + ".CDX"), std::move(tags_));
    }
    int col(const char* name) const { return table_->fieldIndex(name); }
    // Appends a record: `fill` assigns its fields, `keys` gives each tag's stored key.
    void add(const std::function<void(dbf::Table&)>& fill, const std::vector<std::string>& keys) {
        table_->appendBlank();
        fill(*table_);
        ++recno_;
        for (size_t i = 0; i < tags_.size(); ++i) tags_[i].entries.emplace_back(keys[i], recno_);
    }

  private:
    dbf::WorkAreas& db_;
    std::string path_;
    std::vector<ComposedTag> tags_;
    dbf::Table* table_ = nullptr;
    uint32_t recno_ = 0;
};

ComposedTag charTag(const char* name, const char* expression, int length) {
    return ComposedTag{name, expression, length, {}};
}
ComposedTag valueTag(const char* name, const char* field, char type, bool descending = false) {
    return ComposedTag{name, field, 8, {}, type, descending};
}

std::vector<size_t> scrambled(size_t n, std::mt19937& rnd) {
    std::vector<size_t> v(n);
    std::iota(v.begin(), v.end(), size_t(0));
    std::shuffle(v.begin(), v.end(), rnd);
    return v;
}

using testing_support::dateKey;
using testing_support::numericKey;

void writeRegisters(dbf::WorkAreas& db, const Sizes& s, std::mt19937& rnd) {
    {
        Writer w(db, ".\\APY\\CADFOR", src::kSuppliers,
                 {charTag("CODIGO", "CODIGO", 5), charTag("NOME", "NOME", 45),
                  charTag("CGC", "CGC", 14)});
        const int codigo = w.col("CODIGO"), nome = w.col("NOME"), cgc = w.col("CGC"),
                  cidade = w.col("CIDADE"), fone = w.col("FONE");
        for (size_t c : scrambled(s.registers, rnd)) {
            const std::string code = digits(c, 5),
                              name = "FORNECEDOR " + digits(c * 7919 % 100003, 6),
                              doc = digits(c * 31, 14);
            w.add(
                [&](dbf::Table& t) {
                    t.replace(codigo, code);
                    t.replace(nome, name);
                    t.replace(cgc, doc);
                    t.replace(cidade, "CAMPINAS");
                    t.replace(fone, "(19) 3232-1000");
                },
                {code, padded(name, 45), doc});
        }
    }
    {
        Writer w(db, ".\\ARC\\CADCLI", src::kClients,
                 {charTag("CODIGO", "CODIGO", 5), valueTag("DATACAD", "DATACAD", 'D'),
                  charTag("ANOME", "NOME", 40)});
        const int codigo = w.col("CODIGO"), nome = w.col("NOME"), datacad = w.col("DATACAD"),
                  ddd = w.col("DDDFONE"), fone = w.col("FONE"), bloqueio = w.col("BLOQUEIO");
        for (size_t c : scrambled(s.registers, rnd)) {
            const std::string code = digits(c, 5), name = "CLIENTE " + digits(c * 7919 % 100003, 6);
            const rt::Date since = rt::Date::fromJulian(rt::Date::fromYmd(2000, 1, 1).julian() +
                                                        int64_t(c * 37 % 3000));
            w.add(
                [&](dbf::Table& t) {
                    t.replace(codigo, code);
                    t.replace(nome, name);
                    t.replace(datacad, since);
                    t.replace(ddd, "011");
                    t.replace(fone, "5555-" + digits(c % 10000, 4));
                    t.replace(bloqueio, c % 10 == 0 ? "S" : "N");
                },
                {code, dateKey(since), padded(name, 40)});
        }
    }
    {
        Writer w(db, ".\\STK\\CADGRU", src::kGroups, {charTag("CODIGO", "CODIGO", 3)});
        const int codigo = w.col("CODIGO"), descricao = w.col("DESCRICAO");
        for (size_t g = 0; g < 90; ++g)
            w.add(
                [&](dbf::Table& t) {
                    t.replace(codigo, digits(g, 2));
                    t.replace(descricao, "GRUPO " + digits(g, 2));
                },
                {digits(g, 2)});
    }
    {
        Writer w(db, ".\\STK\\CADPRO", src::kItems,
                 {charTag("CODIGO", "CODIGO", 10), charTag("DESCRICAO", "DESCRICAO", 40),
                  charTag("CODFOR", "CODFOR", 5)});
        const int codigo = w.col("CODIGO"), descricao = w.col("DESCRICAO"),
                  codfor = w.col("CODFOR"), codgru = w.col("CODGRU"), unidade = w.col("UNIDADE");
        for (size_t c : scrambled(s.registers, rnd)) {
            const std::string code = "P" + digits(c, 7),
                              name = "ITEM " + digits(c * 7919 % 100003, 6),
                              supplier = digits(c * 13 % (s.registers + s.registers / 50), 5);
            w.add(
                [&](dbf::Table& t) {
                    t.replace(codigo, code);
                    t.replace(descricao, name);
                    t.replace(codfor, supplier);
                    t.replace(codgru, digits(c % 100, 2));  // groups 90 to 99 do not exist
                    t.replace(unidade, "UN");
                },
                {padded(code, 10), padded(name, 40), supplier});
        }
    }
}

void writeQuotations(dbf::WorkAreas& db, const Sizes& s, std::mt19937& rnd) {
    Writer w(db, ".\\STK\\CADCOT", src::quotationFields(),
             {valueTag("NUMERO", "NUMERO", 'N'), valueTag("DATA", "DATA", 'D')});
    const int numero = w.col("NUMERO"), data = w.col("DATA"), condpag = w.col("CONDPAG"),
              transpor = w.col("TRANSPOR");
    struct SlotCols {
        int code, name, quant, unit, supplier, ipi, icms, ok, price[4];
    };
    std::vector<SlotCols> slots;
    for (int k : {1, 2, 4, 7, 10}) {  // five filled slots of the ten
        const std::string x = std::to_string(k % 10);
        slots.push_back({w.col(("CODPRO" + x).c_str()),
                         w.col(("NOMEPRO" + x).c_str()),
                         w.col(("QUANT" + x).c_str()),
                         w.col(("UNIDADE" + x).c_str()),
                         w.col(("CODFOR" + x).c_str()),
                         w.col(("PERCIPI" + x).c_str()),
                         w.col(("PERCICMS" + x).c_str()),
                         w.col(("PEDIDOOK" + x).c_str()),
                         {w.col(("PRECO" + x + "1").c_str()), w.col(("PRECO" + x + "2").c_str()),
                          w.col(("PRECO" + x + "3").c_str()), w.col(("PRECO" + x + "4").c_str())}});
    }
    for (size_t n : scrambled(s.documents, rnd)) {
        const double number = double(n + 1);
        const rt::Date when = dayOf2008(n * 7);
        w.add(
            [&](dbf::Table& t) {
                t.replace(numero, number);
                t.replace(data, when);
                t.replace(condpag, "30/60 DIAS");
                t.replace(transpor, "CIF");
                size_t i = 0;
                for (const SlotCols& sc : slots) {
                    const size_t item = (n * 5 + i++) % s.registers;
                    t.replace(sc.code, "P" + digits(item, 7));
                    t.replace(sc.name, "ITEM COTADO");
                    t.replace(sc.quant, double(1 + item % 9) + 0.25);
                    t.replace(sc.unit, "UN");
                    t.replace(sc.supplier, digits(item * 3 % s.registers, 5));
                    t.replace(sc.ipi, 10.0);
                    t.replace(sc.icms, 18.0);
                    t.replace(sc.ok, item % 2 == 0);
                    for (int p = 0; p < 4; ++p)
                        t.replace(sc.price[p], double((item + size_t(p) * 7) % 1000) / 8 + 1);
                }
            },
            {numericKey(number), dateKey(when)});
    }
}

// Headers and items of purchase orders (.\STK\CADPF1, CADPF2) and of outgoing invoices
// (.\BIL\CADNF1, CADNF2).
void writeOrdersAndInvoices(dbf::WorkAreas& db, const Sizes& s, std::mt19937& rnd) {
    {
        Writer w(db, ".\\STK\\CADPF1", src::kOrders,
                 {charTag("NUMERO", "NUMERO", 6), valueTag("DATEMI", "DATEMI", 'D')});
        const int numero = w.col("NUMERO"), datemi = w.col("DATEMI"), codfor = w.col("CODFOR"),
                  datent = w.col("DATENT"), baixado = w.col("BAIXADO"), numNf = w.col("NUM_NF"),
                  valfre = w.col("VALFRE");
        for (size_t n : scrambled(s.documents, rnd)) {
            const rt::Date when = dayOf2008(n * 3);
            w.add(
                [&](dbf::Table& t) {
                    t.replace(numero, digits(n, 6));
                    t.replace(datemi, when);
                    t.replace(codfor, digits(n % s.registers, 5));
                    t.replace(datent, dayOf2008(n * 3 + 10));
                    t.replace(baixado, n % 3 == 0);
                    if (n % 10 < 7) t.replace(numNf, digits(n + 100000, 6));
                    t.replace(valfre, 12.5);
                },
                {digits(n, 6), dateKey(when)});
        }
    }
    {
        Writer w(db, ".\\STK\\CADPF2", src::kOrderItems, {charTag("NUMERO", "NUMERO+CODPRO", 16)});
        const int numero = w.col("NUMERO"), codpro = w.col("CODPRO"), quant = w.col("QUANT"),
                  preco = w.col("PRECO"), qtdbai = w.col("QTDBAI");
        for (size_t i : scrambled(s.documents * 5, rnd)) {
            const std::string order = digits(i / 5, 6),
                              item = "P" + digits(i * 11 % s.registers, 7);
            w.add(
                [&](dbf::Table& t) {
                    t.replace(numero, order);
                    t.replace(codpro, item);
                    t.replace(quant, double(1 + i % 7));
                    t.replace(preco, double(i % 5000) / 100 + 1);
                    t.replace(qtdbai, i % 4 == 0 ? 0.0 : double(1 + i % 7));
                },
                {order + padded(item, 10)});
        }
    }
    {
        Writer w(db, ".\\BIL\\CADNF1", src::kInvoices, {charTag("NUMERO", "NUMERO+SERIE", 9)});
        const int numero = w.col("NUMERO"), serie = w.col("SERIE"), codcli = w.col("CODCLI"),
                  datemi = w.col("DATEMI"), datven = w.col("DATVEN"), codpra = w.col("CODPRA");
        for (size_t n : scrambled(s.documents, rnd))
            w.add(
                [&](dbf::Table& t) {
                    t.replace(numero, digits(n, 6));
                    t.replace(serie, "1");
                    t.replace(codcli, digits(n % s.registers, 5));
                    t.replace(datemi, dayOf2008(n * 5));
                    t.replace(datven, dayOf2008(n * 5 + 30));
                    t.replace(codpra, digits(n % 25, 3));  // 20 to 24 are not terms
                },
                {digits(n, 6) + "1  "});
    }
    {
        Writer w(db, ".\\BIL\\CADNF2", src::kInvoiceItems,
                 {charTag("NUMERO", "NUMERO+SERIE+CODPRO", 19)});
        const int numero = w.col("NUMERO"), serie = w.col("SERIE"), codpro = w.col("CODPRO"),
                  quant = w.col("QUANT"), preco = w.col("PRECO");
        for (size_t i : scrambled(s.documents * 5, rnd)) {
            const std::string invoice = digits(i / 5, 6),
                              item = "P" + digits(i * 17 % s.registers, 7);
            w.add(
                [&](dbf::Table& t) {
                    t.replace(numero, invoice);
                    t.replace(serie, "1");
                    t.replace(codpro, item);
                    t.replace(quant, double(1 + i % 12));
                    t.replace(preco, double(i % 9000) / 100 + 0.5);
                },
                {invoice + "1  " + padded(item, 10)});
        }
    }
    {
        Writer w(db, ".\\BIL\\CADPRA", src::kTerms, {charTag("CODIGO", "CODIGO", 3)});
        for (size_t c = 0; c < 20; ++c)
            w.add(
                [&](dbf::Table& t) {
                    t.replace("CODIGO", digits(c, 3));
                    for (size_t i = 1; i <= c % 12 + 1; ++i)
                        t.replace("PRAZO" + std::to_string(i), double(30 * i));
                },
                {digits(c, 3)});
    }
    Writer w(db, ".\\BIL\\CADSER", src::kSeries, {charTag("CODIGO", "CODIGO", 3)});
    w.add([](dbf::Table& t) { t.replace("CODIGO", "1"); }, {"1"});
}

void writeTitles(dbf::WorkAreas& db, const Sizes& s, std::mt19937& rnd, bool receivable) {
    const char* side = receivable ? ".\\ARC\\" : ".\\APY\\";
    {
        Writer w(db, std::string(side) + "CADDOC", src::kDocumentTypes,
                 {charTag("TIPDOC", "TIPDOC", 2)});
        for (const char* type : {"DP", "BL", "NF", "CH", "CT"})
            w.add(
                [&](dbf::Table& t) {
                    t.replace("TIPDOC", type);
                    t.replace("DESCRICAO", std::string("DOCUMENTO ") + type);
                },
                {type});
    }
    const char* party = receivable ? "CODCLI" : "CODFOR";
    std::vector<ComposedTag> tags =
        receivable ? std::vector<ComposedTag>{charTag("NUMTIT", "NUMTIT", 10),
                                              charTag("CLIENTE", "CODCLI+NUMTIT", 15),
                                              valueTag("EMISSAO", "DATEMI", 'D'),
                                              charTag("TIPO", "TIPDOC", 2),
                                              valueTag("BAIXA", "DATBAI", 'D'),
                                              valueTag("VALOR", "VALOR", 'N'),
                                              charTag("AVENCE", "DTOS(DATVEN)+NUMTIT", 18)}
                   : std::vector<ComposedTag>{
                         charTag("NUMTIT", "NUMTIT", 10),    charTag("FORNEC", "CODFOR", 5),
                         valueTag("EMISSAO", "DATEMI", 'D'), charTag("FATURA", "NUMFAT", 6),
                         charTag("TIPO", "TIPDOC", 2),       valueTag("AVALOR", "VALOR", 'N', true),
                         valueTag("BVENCTO", "DATVEN", 'D')};
    Writer w(db, std::string(side) + (receivable ? "CADTTR" : "CADTTP"),
             receivable ? src::kReceivables : src::kPayables, std::move(tags));
    const int code = w.col(party), tipdoc = w.col("TIPDOC"), numtit = w.col("NUMTIT"),
              datemi = w.col("DATEMI"), datven = w.col("DATVEN"), datbai = w.col("DATBAI"),
              valor = w.col("VALOR"), valpago = w.col("VALPAGO"), saldo = w.col("SALDO"),
              valjuro = w.col("VALJURO"), numfat = w.col("NUMFAT");
    const char* types[] = {"DP", "BL", "NF", "CH", "XX"};  // XX: no such type
    const rt::Date start = rt::Date::fromYmd(2007, 10, 1);
    for (size_t n : scrambled(s.titles, rnd)) {
        const std::string number = (receivable ? "R" : "P") + digits(n, 9);
        const std::string partyCode = digits(n * 7 % s.registers, 5);
        const std::string type = types[n % 5];
        const rt::Date issued = rt::Date::fromJulian(start.julian() + int64_t(n * 13 % 450));
        const rt::Date due = rt::Date::fromJulian(issued.julian() + 30);
        const bool paid = n % 2 == 0;
        const rt::Date settled = paid ? rt::Date::fromJulian(due.julian() - 2) : rt::Date();
        const double value = double(n % 100000) / 10 + 1;
        const double amountPaid = paid ? (n % 4 == 0 ? value : value / 2) : 0;
        w.add(
            [&](dbf::Table& t) {
                t.replace(code, partyCode);
                t.replace(tipdoc, type);
                t.replace(numtit, number);
                if (numfat >= 0) t.replace(numfat, digits(n % 1000000, 6));
                t.replace(datemi, issued);
                t.replace(datven, due);
                t.replace(datbai, settled);
                t.replace(valor, value);
                t.replace(valpago, amountPaid);
                t.replace(saldo, value - amountPaid);
                t.replace(valjuro, paid ? 1.5 : 0.0);
            },
            receivable
                ? std::vector<std::string>{number, partyCode + number, dateKey(issued), type,
                                           dateKey(settled), numericKey(value), due.dtos() + number}
                : std::vector<std::string>{number, partyCode, dateKey(issued),
                                           digits(n % 1000000, 6), type, numericKey(value),
                                           dateKey(due)});
    }
}

}  // namespace

Installation::Installation(const fs::path& root, const Sizes& sizes) : root_(root) {
    fs::remove_all(root_);
    for (const char* d : {"APY", "ARC", "STK", "BIL"}) fs::create_directories(install() / d);
    rt::SilentUi ui;
    rt::ErrorHandler errors(ui);
    rt::NetworkError netErr;
    os::DriveTable drives;
    drives.add(os::Drive{'C', (root_ / "c").string(), false});
    os::System system(drives, netErr);
    dbf::WorkAreas db(system, errors, netErr);
    const fs::path old = fs::current_path();
    fs::current_path(install());
    std::mt19937 rnd(2008);
    writeRegisters(db, sizes, rnd);
    writeQuotations(db, sizes, rnd);
    writeOrdersAndInvoices(db, sizes, rnd);
    writeTitles(db, sizes, rnd, true);
    writeTitles(db, sizes, rnd, false);
    fs::current_path(old);
}

Installation::~Installation() {
    fs::remove_all(root_);
}

}  // namespace audit_bench

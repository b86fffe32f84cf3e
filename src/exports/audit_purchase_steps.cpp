// Steps 4 to 6 of the audit export: the quotations' filled item slots, the purchase orders'
// items and the received items of the invoiced orders, of the period.
#include <array>

#include "audit_layouts.h"
#include "audit_steps.h"
#include "audit_values.h"
#include "item_walk.h"
#include "menor.h"
#include "platform/dbf/table.h"
#include "quotation_slots.h"

namespace exports::audit_steps {

namespace {

const char* const kServed = "ATENDIDO";
const char* const kPending = "PENDENTE";

// The fields of one quotation slot, looked up once.
struct Slot {
    Column code, name, quantity, unit, supplier, ipi, icms, ordered;
    std::array<Column, kQuotedPrices> prices;
};

Slot slotOf(const dbf::Table& q, int k) {
    return Slot{Column(q, slotField("CODPRO", k)),   Column(q, slotField("NOMEPRO", k)),
                Column(q, slotField("QUANT", k)),    Column(q, slotField("UNIDADE", k)),
                Column(q, slotField("CODFOR", k)),   Column(q, slotField("PERCIPI", k)),
                Column(q, slotField("PERCICMS", k)), Column(q, slotField("PEDIDOOK", k)),
                {Column(q, slotPriceField(k, 1)), Column(q, slotPriceField(k, 2)),
                 Column(q, slotPriceField(k, 3)), Column(q, slotPriceField(k, 4))}};
}

// The purchase steps' sources: the terms and the supplier register are required (and
// opened) though nothing of them is written; the order headers drive.
const std::vector<std::string> kPurchaseSources = {".\\BIL\\CADPRA", ".\\APY\\CADFOR",
                                                   ".\\STK\\CADPRO", ".\\STK\\CADPF2",
                                                   ".\\STK\\CADPF1"};

// The items of an order: those whose NUMERO equals the header's.
ItemWalk orderItems(AuditStep& step, dbf::Table& items) {
    return ItemWalk(step, items, [numero = Column(items, "NUMERO")](const dbf::Table& t) {
        return numero.value(t);
    });
}

}  // namespace

StepSpec quotations() {
    StepSpec spec;
    spec.notice = audit::kNoticeQuotations;
    spec.table = "CADCOT";
    spec.fields = &audit::kCadcot;
    spec.sources = {".\\STK\\CADPRO", ".\\APY\\CADFOR", ".\\STK\\CADCOT"};
    spec.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& q = step.source("CADCOT");
        dbf::Table& suppliers = step.source("CADFOR");
        std::vector<Slot> slots;
        for (int k = 1; k <= kQuotationSlots; ++k) slots.push_back(slotOf(q, k));
        const Column numero(q, "NUMERO"), data(q, "DATA"), condpag(q, "CONDPAG"),
            transpor(q, "TRANSPOR"), supplierName(suppliers, "NOME");
        const Column numcota(out, "NUMCOTA"), datacota(out, "DATACOTA"), codmat(out, "CODMAT"),
            descmat(out, "DESCMAT"), quant(out, "QUANT"), unidade(out, "UNIDADE"),
            codfor(out, "CODFOR"), descfor(out, "DESCFOR"), preunit(out, "PREUNIT"),
            condpagOut(out, "CONDPAG"), tipofrete(out, "TIPOFRETE"), valipi(out, "VALIPI"),
            valicms(out, "VALICMS"), valtotal(out, "VALTOTAL"), status(out, "STATUS");
        auto record = [=, &step, &out, &q, &suppliers] {
            for (const Slot& s : slots) {
                if (isEmptyValue(s.code.value(q))) continue;
                step.seek(suppliers, s.supplier.value(q));
                step.append();
                copyField(out, numcota, q, numero);
                copyField(out, datacota, q, data);
                copyField(out, codmat, q, s.code);
                copyField(out, descmat, q, s.name);
                copyField(out, quant, q, s.quantity);  // stored without decimals
                copyField(out, unidade, q, s.unit);
                copyField(out, codfor, q, s.supplier);
                copyField(out, descfor, suppliers, supplierName);
                preunit.replace(out, MENOR(numberOf(s.prices[0], q), numberOf(s.prices[1], q),
                                           numberOf(s.prices[2], q), numberOf(s.prices[3], q)));
                copyField(out, condpagOut, q, condpag);
                copyField(out, tipofrete, q, transpor);
                // The unit price as stored (two decimals) times the quantity as quoted (with
                // its decimals), left to right: the totals match what the table shows.
                const double amount = preunit.num(out) * numberOf(s.quantity, q);
                valipi.replace(out, amount * numberOf(s.ipi, q) / 100);
                valicms.replace(out, amount * numberOf(s.icms, q) / 100);
                valtotal.replace(out, amount);
                status.replace(out, s.ordered.logical(q) ? kServed : kPending);
            }
        };
        return StepWork{dateInPeriod(q, "DATA", step.period()), record};
    };
    return spec;
}

StepSpec orders() {
    StepSpec spec;
    spec.notice = audit::kNoticeOrders;
    spec.table = "CADPED";
    spec.fields = &audit::kCadped;
    spec.sources = kPurchaseSources;
    spec.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& header = step.source("CADPF1");
        dbf::Table& items = step.source("CADPF2");
        dbf::Table& products = step.source("CADPRO");
        const std::vector<FieldCopy> fromHeader = fieldCopies(out, header,
                                                              {{"NUMPED", "NUMERO"},
                                                               {"DATAPED", "DATEMI"},
                                                               {"CODFOR", "CODFOR"},
                                                               {"CONDPAG", "CONDPAG"},
                                                               {"DATAENT", "DATENT"},
                                                               {"TIPOFRETE", "CIF_FOB"},
                                                               {"VALFRETE", "VALFRE"}});
        const std::vector<FieldCopy> fromItem = fieldCopies(
            out, items, {{"CODITEM", "CODPRO"}, {"QUANT", "QUANT"}, {"PREUNIT", "PRECO"}});
        const Column unidade(out, "UNIDADE"), status(out, "STATUS");
        const Column numero(header, "NUMERO"), baixado(header, "BAIXADO");
        const Column codpro(items, "CODPRO"), productUnit(products, "UNIDADE");
        const ItemWalk walk = orderItems(step, items);
        auto record = [=, &step, &out, &header, &items, &products] {
            walk.forEach(numero.value(header), [&] {
                step.seek(products, codpro.value(items));
                step.append();
                copyFields(out, header, fromHeader);
                copyFields(out, items, fromItem);
                copyField(out, unidade, products, productUnit);
                status.replace(out, baixado.logical(header) ? kServed : kPending);
            });
        };
        return StepWork{dateInPeriod(header, "DATEMI", step.period()), record};
    };
    return spec;
}

StepSpec incoming() {
    StepSpec spec;
    spec.notice = audit::kNoticeIncoming;
    spec.table = "CADNFE";
    spec.fields = &audit::kCadnfe;
    spec.sources = kPurchaseSources;
    spec.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& header = step.source("CADPF1");
        dbf::Table& items = step.source("CADPF2");
        dbf::Table& products = step.source("CADPRO");
        const std::vector<FieldCopy> fromHeader = fieldCopies(out, header,
                                                              {{"NUMNOTA", "NUM_NF"},
                                                               {"CODFOR", "CODFOR"},
                                                               {"SERNOTA", "SER_NF"},
                                                               {"DATAEMI", "DATEMI"},
                                                               {"DATAREG", "DATENT"},
                                                               {"CFOP", "CODCFO"},
                                                               {"NUMPED", "NUMERO"}});
        const std::vector<FieldCopy> fromItem = fieldCopies(
            out, items, {{"CODITEM", "CODPRO"}, {"QUANT", "QTDBAI"}, {"PREUNIT", "PRECO"}});
        const Column unidade(out, "UNIDADE"), cancelada(out, "CANCELADA"),
            totalnota(out, "TOTALNOTA");
        const Column numero(header, "NUMERO"), numNf(header, "NUM_NF");
        const Column codpro(items, "CODPRO"), preco(items, "PRECO"), qtdbai(items, "QTDBAI"),
            productUnit(products, "UNIDADE");
        const ItemWalk walk = orderItems(step, items);
        auto record = [=, &step, &out, &header, &items, &products] {
            const dbf::KeyValue order = numero.value(header);
            // First pass: the invoice total over the received items, kept unrounded until the
            // field stores it.
            double total = 0;
            walk.forEach(order, [&] {
                const double received = numberOf(qtdbai, items);
                if (received > 0) total += numberOf(preco, items) * received;
            });
            walk.forEach(order, [&] {
                if (!(numberOf(qtdbai, items) > 0)) return;
                step.seek(products, codpro.value(items));
                step.append();
                copyFields(out, header, fromHeader);
                copyFields(out, items, fromItem);
                copyField(out, unidade, products, productUnit);
                cancelada.replace(out, "NAO");
                totalnota.replace(out, total);
            });
        };
        auto inPeriod = dateInPeriod(header, "DATEMI", step.period());
        auto invoiced = [inPeriod, numNf](const dbf::Table& t) {
            return inPeriod(t) && !isEmptyValue(numNf.value(t));
        };
        return StepWork{invoiced, record};
    };
    return spec;
}

}  // namespace exports::audit_steps

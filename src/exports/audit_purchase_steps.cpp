// Steps 4 to 6 of the audit export: the quotations' filled item slots, the purchase orders'
// items and the received items of the invoiced orders, of the period.
#include <array>

#include "audit_layouts.h"
#include "audit_steps.h"
#include "audit_values.h"
#include "item_walk.h"
#include "menor.h"
#include "platform/dbf/number_format.h"
#include "platform/dbf/table.h"
#include "quotation_slots.h"

namespace exports::audit_steps {

namespace {

const char* const kServed = "ATENDIDO";
const char* const kPending = "PENDENTE";

// The fields of one quotation slot, looked up once.
struct Slot {
    dbf::Column code, name, quantity, unit, supplier, ipi, icms, ordered;
    std::array<dbf::Column, kQuotedPrices> prices;
};

Slot slotOf(const dbf::Table& q, int k) {
    return Slot{dbf::Column(q, slotField("CODPRO", k)),
                dbf::Column(q, slotField("NOMEPRO", k)),
                dbf::Column(q, slotField("QUANT", k)),
                dbf::Column(q, slotField("UNIDADE", k)),
                dbf::Column(q, slotField("CODFOR", k)),
                dbf::Column(q, slotField("PERCIPI", k)),
                dbf::Column(q, slotField("PERCICMS", k)),
                dbf::Column(q, slotField("PEDIDOOK", k)),
                {dbf::Column(q, slotPriceField(k, 1)), dbf::Column(q, slotPriceField(k, 2)),
                 dbf::Column(q, slotPriceField(k, 3)), dbf::Column(q, slotPriceField(k, 4))}};
}

// The purchase steps' sources: the terms and the supplier register are required (and
// opened) though nothing of them is written; the order headers drive.
const std::vector<std::string> kPurchaseSources = {
    ".\\BIL\\CADPRA", ".\\APY\\CADFOR", ".\\STK\\CADPRO", ".\\STK\\CADPF2", ".\\STK\\CADPF1"};

// One row per order item, for the purchase steps: the stock item looked up by the item's code,
// a record appended, the header's and the item's fields copied and the stock item's unit.
class OrderItemRow {
  public:
    using Names = std::initializer_list<std::pair<const char*, const char*>>;
    OrderItemRow(AuditStep& step, Names fromHeader, Names fromItem)
        : step_(step),
          out_(step.output()),
          header_(step.source("CADPF1")),
          items_(step.source("CADPF2")),
          products_(step.source("CADPRO")),
          fromHeader_(fieldCopies(out_, header_, fromHeader)),
          fromItem_(fieldCopies(out_, items_, fromItem)),
          codpro_(items_, "CODPRO"),
          unidade_(out_, "UNIDADE"),
          productUnit_(products_, "UNIDADE") {}

    void write() const {
        step_.seek(products_, codpro_.value(items_));
        step_.append();
        copyFields(out_, header_, fromHeader_);
        copyFields(out_, items_, fromItem_);
        copyField(out_, unidade_, products_, productUnit_);
    }

  private:
    AuditStep& step_;
    dbf::Table &out_, &header_, &items_, &products_;
    std::vector<FieldCopy> fromHeader_, fromItem_;
    dbf::Column codpro_, unidade_, productUnit_;
};

// The items of an order: those whose NUMERO equals the header's.
ItemWalk orderItems(AuditStep& step, dbf::Table& items) {
    return ItemWalk(step, items, [numero = dbf::Column(items, "NUMERO")](const dbf::Table& t) {
        return numero.value(t);
    });
}

}  // namespace

StepPlan quotations() {
    StepPlan plan;
    plan.notice = audit::kNoticeQuotations;
    plan.table = "CADCOT";
    plan.fields = &audit::kCadcot;
    plan.sources = {".\\STK\\CADPRO", ".\\APY\\CADFOR", ".\\STK\\CADCOT"};
    plan.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& q = step.source("CADCOT");
        dbf::Table& suppliers = step.source("CADFOR");
        std::vector<Slot> slots;
        for (int k = 1; k <= kQuotationSlots; ++k) slots.push_back(slotOf(q, k));
        const dbf::Column numero(q, "NUMERO"), data(q, "DATA"), condpag(q, "CONDPAG"),
            transpor(q, "TRANSPOR"), supplierName(suppliers, "NOME");
        const dbf::Column numcota(out, "NUMCOTA"), datacota(out, "DATACOTA"), codmat(out, "CODMAT"),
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
                // its decimals), left to right: the totals match what the table shows. Each
                // result is the decimal it stands for before the field rounds it.
                const double amount =
                    dbf::decimalReading(preunit.num(out) * numberOf(s.quantity, q));
                valipi.replace(out, dbf::decimalReading(amount * numberOf(s.ipi, q) / 100));
                valicms.replace(out, dbf::decimalReading(amount * numberOf(s.icms, q) / 100));
                valtotal.replace(out, amount);
                status.replace(out, s.ordered.logical(q) ? kServed : kPending);
            }
        };
        return StepWork{dateInPeriod(q, "DATA", step.period()), record};
    };
    return plan;
}

StepPlan orders() {
    StepPlan plan;
    plan.notice = audit::kNoticeOrders;
    plan.table = "CADPED";
    plan.fields = &audit::kCadped;
    plan.sources = kPurchaseSources;
    plan.bind = [](AuditStep& step) {
        const OrderItemRow row(step,
                               {{"NUMPED", "NUMERO"},
                                {"DATAPED", "DATEMI"},
                                {"CODFOR", "CODFOR"},
                                {"CONDPAG", "CONDPAG"},
                                {"DATAENT", "DATENT"},
                                {"TIPOFRETE", "CIF_FOB"},
                                {"VALFRETE", "VALFRE"}},
                               {{"CODITEM", "CODPRO"}, {"QUANT", "QUANT"}, {"PREUNIT", "PRECO"}});
        dbf::Table& header = step.source("CADPF1");
        const dbf::Column status(step.output(), "STATUS");
        const dbf::Column numero(header, "NUMERO"), baixado(header, "BAIXADO");
        const ItemWalk walk = orderItems(step, step.source("CADPF2"));
        auto record = [=, &step, &header] {
            walk.forEach(numero.value(header), [&] {
                row.write();
                status.replace(step.output(), baixado.logical(header) ? kServed : kPending);
            });
        };
        return StepWork{dateInPeriod(header, "DATEMI", step.period()), record};
    };
    return plan;
}

StepPlan incoming() {
    StepPlan plan;
    plan.notice = audit::kNoticeIncoming;
    plan.table = "CADNFE";
    plan.fields = &audit::kCadnfe;
    plan.sources = kPurchaseSources;
    plan.bind = [](AuditStep& step) {
        const OrderItemRow row(step,
                               {{"NUMNOTA", "NUM_NF"},
                                {"CODFOR", "CODFOR"},
                                {"SERNOTA", "SER_NF"},
                                {"DATAEMI", "DATEMI"},
                                {"DATAREG", "DATENT"},
                                {"CFOP", "CODCFO"},
                                {"NUMPED", "NUMERO"}},
                               {{"CODITEM", "CODPRO"}, {"QUANT", "QTDBAI"}, {"PREUNIT", "PRECO"}});
        dbf::Table& out = step.output();
        dbf::Table& header = step.source("CADPF1");
        dbf::Table& items = step.source("CADPF2");
        const dbf::Column cancelada(out, "CANCELADA"), totalnota(out, "TOTALNOTA");
        const dbf::Column numero(header, "NUMERO"), numNf(header, "NUM_NF");
        const dbf::Column preco(items, "PRECO"), qtdbai(items, "QTDBAI");
        const ItemWalk walk = orderItems(step, items);
        auto record = [=, &out, &header, &items] {
            const dbf::KeyValue order = numero.value(header);
            // First pass: the invoice total over the received items, kept unrounded until the
            // field stores it; each product and each running sum is the decimal it stands for.
            double total = 0;
            walk.forEach(order, [&] {
                const double received = numberOf(qtdbai, items);
                if (received > 0)
                    total = dbf::decimalReading(
                        total + dbf::decimalReading(numberOf(preco, items) * received));
            });
            walk.forEach(order, [&] {
                if (!(numberOf(qtdbai, items) > 0)) return;
                row.write();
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
    return plan;
}

}  // namespace exports::audit_steps

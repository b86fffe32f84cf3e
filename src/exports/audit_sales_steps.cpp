// Steps 7 to 11 of the audit export: the outgoing invoices' items with their payment terms,
// and the receivable and payable titles due or paid in the period.
#include <optional>

#include "audit_layouts.h"
#include "audit_steps.h"
#include "audit_values.h"
#include "item_walk.h"
#include "payment_terms.h"
#include "platform/dbf/number_format.h"
#include "platform/dbf/table.h"

namespace exports::audit_steps {

namespace {

// An invoice's key in its items' bag: number and series joined at their full widths.
dbf::KeyValue invoiceKey(const dbf::Column& numero, const dbf::Column& serie, const dbf::Table& t) {
    std::string key(numero.view(t));
    key += serie.view(t);
    return key;
}

}  // namespace

StepPlan outgoing() {
    StepPlan plan;
    plan.notice = audit::kNoticeOutgoing;
    plan.table = "CADNFS";
    plan.fields = &audit::kCadnfs;
    // The client register and the series are required (and opened) though nothing of them is
    // written; the terms and the items are open before the headers, which drive.
    plan.sources = {".\\BIL\\CADPRA", ".\\ARC\\CADCLI", ".\\BIL\\CADSER", ".\\BIL\\CADNF2",
                    ".\\BIL\\CADNF1"};
    plan.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& header = step.source("CADNF1");
        dbf::Table& items = step.source("CADNF2");
        dbf::Table& terms = step.source("CADPRA");
        const std::vector<FieldCopy> fromHeader = fieldCopies(out, header,
                                                              {{"NUMNOTA", "NUMERO"},
                                                               {"SERNOTA", "SERIE"},
                                                               {"CODCLI", "CODCLI"},
                                                               {"DATAEMI", "DATEMI"},
                                                               {"DATAVEN", "DATVEN"}});
        const std::vector<FieldCopy> fromItem = fieldCopies(
            out, items, {{"CODITEM", "CODPRO"}, {"QUANT", "QUANT"}, {"PREUNIT", "PRECO"}});
        const dbf::Column prazopag(out, "PRAZOPAG"), totalitem(out, "TOTALITEM");
        const dbf::Column numero(header, "NUMERO"), serie(header, "SERIE"),
            codpra(header, "CODPRA");
        const dbf::Column itemNumero(items, "NUMERO"), itemSerie(items, "SERIE"),
            quant(items, "QUANT"), preco(items, "PRECO");
        const PaymentTerms paymentTerms(terms);
        const ItemWalk walk(step, items, [itemNumero, itemSerie](const dbf::Table& t) {
            return invoiceKey(itemNumero, itemSerie, t);
        });
        auto record = [=, &step, &out, &header, &items, &terms] {
            // PRAZO: the terms of the header's code ("" when the code is not found), sought
            // once the invoice has an item, the same for all of them.
            std::optional<std::string> prazo;
            walk.forEach(invoiceKey(numero, serie, header), [&] {
                if (!prazo)
                    prazo = step.seek(terms, codpra.value(header)) ? paymentTerms.text(terms) : "";
                step.append();
                copyFields(out, header, fromHeader);
                prazopag.replace(out, *prazo);  // cut at 30
                copyFields(out, items, fromItem);
                totalitem.replace(
                    out, dbf::decimalReading(numberOf(quant, items) * numberOf(preco, items)));
            });
        };
        return StepWork{dateInPeriod(header, "DATEMI", step.period()), record};
    };
    return plan;
}

StepPlan openReceivables() {
    StepPlan plan;
    plan.notice = audit::kNoticeOpenReceivables;
    plan.table = "CADTR1";
    plan.fields = &audit::kCadtr1;
    plan.sources = {".\\ARC\\CADDOC", ".\\ARC\\CADTTR"};
    plan.order = 7;
    plan.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& titles = step.source("CADTTR");
        dbf::Table& types = step.source("CADDOC");
        const std::vector<FieldCopy> copies = fieldCopies(out, titles,
                                                          {{"CODCLI", "CODCLI"},
                                                           {"NUMDOC", "NUMTIT"},
                                                           {"DATAVEN1", "DATVEN"},
                                                           {"DATAVEN2", "DATVEN"},
                                                           {"VALORI", "VALOR"},
                                                           {"VALPAG", "VALPAGO"},
                                                           {"VALSAL", "SALDO"}});
        const dbf::Column tipodoc(out, "TIPODOC"), parcela(out, "PARCELA");
        const dbf::Column tipdoc(titles, "TIPDOC"), descricao(types, "DESCRICAO");
        auto record = [=, &step, &out, &titles, &types] {
            step.seek(types, tipdoc.value(titles));
            step.append();
            copyFields(out, titles, copies);
            copyField(out, tipodoc, types, descricao);
            parcela.replace(out, 1);  // whatever instalment the title is
        };
        return StepWork{dateInPeriodAndPositive(titles, "DATVEN", "SALDO", step.period()), record};
    };
    return plan;
}

StepPlan received() {
    StepPlan plan;
    plan.notice = audit::kNoticeReceived;
    plan.table = "CADTR2";
    plan.fields = &audit::kCadtr2;
    plan.sources = {".\\ARC\\CADDOC", ".\\ARC\\CADTTR"};
    plan.order = 7;
    plan.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& titles = step.source("CADTTR");
        const std::vector<FieldCopy> copies = fieldCopies(out, titles,
                                                          {{"CODCLI", "CODCLI"},
                                                           {"NUMDOC", "NUMTIT"},
                                                           {"DATAVEN", "DATVEN"},
                                                           {"DATAPAG", "DATBAI"},
                                                           {"VALORI", "VALOR"},
                                                           {"VALJUR", "VALJURO"},
                                                           {"VALDES", "VALDESC"},
                                                           {"VALREC", "VALPAGO"}});
        const dbf::Column parcela(out, "PARCELA");
        auto record = [=, &step, &out, &titles] {
            step.append();
            copyFields(out, titles, copies);
            parcela.replace(out, 1);
        };
        return StepWork{dateInPeriodAndPositive(titles, "DATBAI", "VALPAGO", step.period()),
                        record};
    };
    return plan;
}

namespace {

// Steps 10 and 11: the payable titles with their document type's description.
StepWork payableTitles(AuditStep& step, const std::string& dateField,
                       const std::string& amountField,
                       std::initializer_list<std::pair<const char*, const char*>> names) {
    dbf::Table& out = step.output();
    dbf::Table& titles = step.source("CADTTP");
    dbf::Table& types = step.source("CADDOC");
    const std::vector<FieldCopy> copies = fieldCopies(out, titles, names);
    const dbf::Column tipodoc(out, "TIPODOC"), tipdoc(titles, "TIPDOC"),
        descricao(types, "DESCRICAO");
    auto record = [=, &step, &out, &titles, &types] {
        step.seek(types, tipdoc.value(titles));
        step.append();
        copyField(out, tipodoc, types, descricao);
        copyFields(out, titles, copies);
    };
    return StepWork{dateInPeriodAndPositive(titles, dateField, amountField, step.period()), record};
}

}  // namespace

StepPlan openPayables() {
    StepPlan plan;
    plan.notice = audit::kNoticeOpenPayables;
    plan.table = "CADTP1";
    plan.fields = &audit::kCadtp1;
    plan.sources = {".\\APY\\CADDOC", ".\\APY\\CADTTP"};
    plan.order = 6;  // not 7 as the titles paid
    plan.bind = [](AuditStep& step) {
        return payableTitles(step, "DATVEN", "SALDO",
                             {{"NUMDUP", "NUMTIT"},
                              {"CODFOR", "CODFOR"},
                              {"NUMNOTA", "NUMFAT"},
                              {"DATALAN", "DATEMI"},
                              {"DATAVEN", "DATVEN"},
                              {"VALOR", "VALOR"}});
    };
    return plan;
}

StepPlan paid() {
    StepPlan plan;
    plan.notice = audit::kNoticePaid;
    plan.table = "CADTP2";
    plan.fields = &audit::kCadtp2;
    plan.sources = {".\\APY\\CADDOC", ".\\APY\\CADTTP"};
    plan.order = 7;
    plan.bind = [](AuditStep& step) {
        return payableTitles(step, "DATBAI", "VALPAGO",
                             {{"NUMDOC", "NUMTIT"},
                              {"CODFOR", "CODFOR"},
                              {"NUMNOTA", "NUMFAT"},
                              {"DATAVEN", "DATVEN"},
                              {"DATAPAG", "DATBAI"},
                              {"VALORI", "VALOR"},
                              {"VALJUR", "VALJURO"},
                              {"VALDES", "VALDESC"},
                              {"VALPAG", "VALPAGO"}});
    };
    return plan;
}

}  // namespace exports::audit_steps

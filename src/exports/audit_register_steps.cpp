// Steps 1 to 3 of the audit export: the supplier, client and stock-item registers in full,
// walked in order 2 of their bags; the period plays no part.
#include "audit_layouts.h"
#include "audit_steps.h"
#include "audit_values.h"
#include "platform/dbf/table.h"
#include "platform/runtime/code_page.h"

namespace exports::audit_steps {

namespace {

const char* const kActive = "ATIVO";
const char* const kInactive = "INATIVO";

// The area code and the number, each trimmed, joined by one blank, and trimmed again: an
// empty area code leaves the number alone, an empty number the area code.
std::string joinPhone(std::string_view areaCode, std::string_view number) {
    std::string joined(rt::trimView(areaCode));
    joined += ' ';
    joined += rt::trimView(number);
    return std::string(rt::trimView(joined));
}

// A code as stored (its trailing blanks kept), a hyphen and a name as stored.
std::string codeAndName(std::string_view code, std::string_view name) {
    std::string joined(code);
    joined += '-';
    joined += name;
    return joined;
}

}  // namespace

StepPlan suppliers() {
    StepPlan plan;
    plan.notice = audit::kNoticeSuppliers;
    plan.table = "CADFOR";
    plan.fields = &audit::kCadfor;
    plan.sources = {".\\APY\\CADFOR"};
    plan.order = 2;
    plan.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& in = step.source("CADFOR");
        const std::vector<FieldCopy> copies = fieldCopies(out, in,
                                                          {{"CODIGO", "CODIGO"},
                                                           {"RAZAO", "NOME"},
                                                           {"FANTASIA", "FANTASIA"},
                                                           {"CNPJ", "CGC"},
                                                           {"BANCO", "BANCO"},
                                                           {"AGENCIA", "AGENCIA"},
                                                           {"CONTA", "CONTA"},
                                                           {"ENDERECO", "ENDERECO"},
                                                           {"BAIRRO", "BAIRRO"},
                                                           {"CIDADE", "CIDADE"},
                                                           {"ESTADO", "ESTADO"},
                                                           {"CEP", "CEP"},
                                                           {"FONE", "FONE"},
                                                           {"FAX", "FAX"}});
        const dbf::Column status(out, "STATUS");
        return StepWork{{}, [&step, &out, &in, copies, status] {
                            step.append();
                            copyFields(out, in, copies);
                            status.replace(out, kActive);
                        }};
    };
    return plan;
}

StepPlan clients() {
    StepPlan plan;
    plan.notice = audit::kNoticeClients;
    plan.table = "CADCLI";
    plan.fields = &audit::kCadcli;
    plan.sources = {".\\ARC\\CADCLI"};
    plan.order = 2;
    plan.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& in = step.source("CADCLI");
        const std::vector<FieldCopy> copies = fieldCopies(out, in,
                                                          {{"CODIGO", "CODIGO"},
                                                           {"RAZAO", "NOME"},
                                                           {"FANTASIA", "FANTASIA"},
                                                           {"CNPJ", "CGC"},
                                                           {"DATACAD", "DATACAD"},
                                                           {"ENDERECO", "ENDERECO"},
                                                           {"BAIRRO", "BAIRRO"},
                                                           {"CIDADE", "CIDADE"},
                                                           {"ESTADO", "ESTADO"},
                                                           {"CEP", "CEP"}});
        const dbf::Column fone(out, "FONE"), fax(out, "FAX"), status(out, "STATUS");
        const dbf::Column dddFone(in, "DDDFONE"), foneIn(in, "FONE"), dddFax(in, "DDDFAX"),
            faxIn(in, "FAX"), bloqueio(in, "BLOQUEIO");
        return StepWork{{}, [=, &step, &out, &in] {
                            step.append();
                            copyFields(out, in, copies);
                            fone.replace(out, joinPhone(dddFone.view(in), foneIn.view(in)));
                            fax.replace(out, joinPhone(dddFax.view(in), faxIn.view(in)));
                            // Blocked only by a capital S alone: "s", "N" or blanks stay active.
                            status.replace(out, bloqueio.view(in) == "S" ? kInactive : kActive);
                        }};
    };
    return plan;
}

StepPlan items() {
    StepPlan plan;
    plan.notice = audit::kNoticeItems;
    plan.table = "CADITE";
    plan.fields = &audit::kCadite;
    plan.sources = {".\\STK\\CADGRU", ".\\APY\\CADFOR", ".\\STK\\CADPRO"};
    plan.order = 2;
    plan.bind = [](AuditStep& step) {
        dbf::Table& out = step.output();
        dbf::Table& item = step.source("CADPRO");
        dbf::Table& groups = step.source("CADGRU");
        dbf::Table& suppliers = step.source("CADFOR");
        const std::vector<FieldCopy> copies = fieldCopies(
            out, item, {{"CODIGO", "CODIGO"}, {"DESCRICAO", "DESCRICAO"}, {"UNIDADE", "UNIDADE"}});
        const dbf::Column fornec(out, "FORNEC"), grupo(out, "GRUPO"), status(out, "STATUS");
        const dbf::Column codfor(item, "CODFOR"), codgru(item, "CODGRU");
        const dbf::Column supplierName(suppliers, "NOME"), groupName(groups, "DESCRICAO");
        return StepWork{
            {}, [=, &step, &out, &item, &groups, &suppliers] {
                step.seek(suppliers, codfor.value(item));
                step.seek(groups, codgru.value(item));
                step.append();
                copyFields(out, item, copies);
                // Not found: the looked-up table stands on its blank record.
                fornec.replace(out, codeAndName(codfor.view(item), supplierName.view(suppliers)));
                grupo.replace(out, codeAndName(codgru.view(item), groupName.view(groups)));
                status.replace(out, kActive);
            }};
    };
    return plan;
}

}  // namespace exports::audit_steps

#include "button_rows.h"

#include "platform/context/context.h"

namespace launcher {

namespace {

ButtonRow module(const char* picture, const char* painted, const std::string& program) {
    return {picture, painted, "", ButtonAction::RunModule, program};
}

}  // namespace

std::vector<ButtonRow> createButtonRows(Context& ctx, const ClientFlags& flags) {
    auto has = [&](const char* file) { return ctx.os.fileExists(file); };
    std::vector<ButtonRow> rows;
    auto add = [&](ButtonRow row) { rows.push_back(std::move(row)); };

    if (has("XEQP.EXE")) add(module("MAQUINAS", "Controle de Máquinas", "XEQP"));
    if (has("XSHOP.EXE")) add(module("SHOP", "Frente de Loja", "XSHOP"));
    if (has("XWKO.EXE")) add(module("WKO", "Ordens de Serviços", "XWKO"));
    if (has("XFRB.EXE")) add(module("FRB", "Conhecimentos de Transportes", "XFRB"));
    if (has("XPUR.EXE")) add(module("COMPRAS", "Compras", "XPUR"));
    if (flags.krix && has("XTRD.EXE")) add(module("COMERCIAL", "Comercial", "XTRD"));
    // The marker alone decides which stock program the button starts.
    if (has("MULTISTK.MEM"))
        add(module("ESTOQUE", "Controle de Estoque", "XSTKMENU"));
    else if (has("STK.EXE") || has("XSTK.EXE"))
        add(module("ESTOQUE", "Controle de Estoque", "XSTK"));
    // The DOS invoicing program gets its own button only where the Windows one is missing.
    if (has("XBIL.EXE"))
        add(module("BILPROD", "Faturamento Produtos", "XBIL"));
    else if (has("BIL.EXE"))
        add(module("BILPROD", "Faturamento Produtos", "BIL"));
    if (has("XSVB.EXE")) add(module("BILSERV", "Faturamento Serviços", "XSVB"));
    if (has("APY.EXE") || has("XAPY.EXE")) add(module("CPAGAR", "Contas a Pagar", "XAPY"));
    if (has("ARC.EXE") || has("XARC.EXE")) add(module("CRECEBER", "Contas a Receber", "XARC"));
    if (has("BNK.EXE") || has("XBNK.EXE")) add(module("CBANCOS", "Caixa e Bancos", "XBNK"));
    if (has("XHRS.EXE")) add(module("CADFUN", "Funcionários", "XHRS"));
    if (has("CUA.EXE") || has("XCUA.EXE")) add(module("CCORREN", "Contas Correntes", "XCUA"));
    if (has("XREQ.EXE")) add(module("PEDIDOS", "Controle de Pedidos", "XREQ"));
    if (has("LDG.EXE") || has("XLDG.EXE")) add(module("CONTABIL", "Contabilidade", "XLDG"));
    if (has("TXB.EXE") || has("XTXB.EXE")) add(module("FISCAL", "Livros Fiscais", "XTXB"));
    if (has("XFXA.EXE")) add(module("ATIVOIMO", "Ativo Imobilizado", "XFXA"));
    {
        const bool xpay = has("XPAY.EXE"), zpay = has("ZPAY.EXE");
        // "PAYROLL" makes the run-module operation ask which version to start.
        if (xpay && zpay && has("PAYROLL.EXE"))
            add(module("PAYROLL", "Folha de Pagamento", "PAYROLL"));
        else if (xpay)
            add(module("PAYROLL", "Folha de Pagamento", "XPAY"));
        else if (zpay)
            add(module("PAYROLL", "Folha de Pagamento", "ZPAY"));
    }
    if (has("CST.EXE") || has("XCST.EXE")) add(module("CUSTOS", "Apuração de Custos", "XCST"));
    if ((flags.krix || has("PRODUCAO.MEM")) && has("XMFG.EXE"))
        add(module("PRODUCAO", "Controle da Produção", "XMFG"));
    if (flags.krix && has("XSHP.EXE")) add(module("EXPEDIC", "Expedição", "XSHP"));
    if (has("XCUS.EXE")) add(module("CADCLI", "Cadastro de Clientes", "XCUS"));
    if (has("FESLOVA.EXE")) add(module("EVENTOS", "Eventos", "FESLOVA"));
    if (has("XPKL.EXE")) add(module("ROMANEIOS", "Romaneios", "XPKL"));
    if (has("XFLT.EXE")) add(module("VEICULOS", "Controle de Veículos", "XFLT"));
    if (has("XRNT.EXE")) add(module("LOCACOES", "Locações", "XRNT"));
    if (has("TRANBOFF.MEM")) add({"TRANBOFF", "Transferência", "", ButtonAction::Transfer, ""});
    if (has("AMMYY.EXE") && has("SHOWMYPC.EXE") && has("TEAMVIEW.EXE"))
        add({"REMOTO", "Suporte Remoto", kRemoteTooltip, ButtonAction::Remote, ""});
    else
        ctx.ui.alert(kRemoteToolsAlert, "Attention");
    add({"BACKUP", "Backup", kBackupTooltip, ButtonAction::Backup, ""});
    if (flags.solmarino)
        add({"TXTSOLMARINO", "Geração de TXT", "", ButtonAction::ClientExport, ""});
    add({"ENCERRAR", "Encerrar", "", ButtonAction::Exit, ""});
    return rows;
}

}  // namespace launcher

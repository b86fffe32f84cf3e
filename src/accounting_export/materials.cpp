#include "accounting_export/materials.h"

#include "accounting_export/export_tables.h"
#include "accounting_export/material_code.h"
#include "accounting_export/stock_tables.h"
#include "platform/context/context.h"
#include "platform/dbf/column.h"
#include "platform/runtime/code_page.h"

namespace accounting {

namespace {

// The register, opened again for as long as another program holds it and the user wants to
// wait for it.
void openRegister(Context& ctx) {
    while (!ctx.db.use(stock::kProducts) && ctx.db.netErr()) {
        if (!ctx.ui.yesNo("Não foi possível abrir o cadastro de produtos. Tentar novamente ?",
                          "Confirmação", true)) {
            ctx.db.closeAll();
            throw rt::ProgramExit("product register held by another program");
        }
    }
}

}  // namespace

std::string SITUACAO_PRO(std::string_view groupCode) {
    if (groupCode == "05") return "02";
    if (groupCode == "02") return "04";
    return "07";
}

void MATER(Context& ctx, const ExportState&) {
    ctx.db.closeAll();
    openRegister(ctx);
    ctx.db.use(tables::path("MATER", "", ".DBF"), "TMP", true);

    dbf::Table& products = ctx.db.area(stock::kProductsAlias);
    dbf::Table& out = ctx.db.area("TMP");
    // Whatever index file the register has, its products go out in record order.
    products.setOrder(0);

    const dbf::Column codigo(products, "CODIGO"), descricao(products, "DESCRICAO"),
        descrica2(products, "DESCRICA2"), unidade(products, "UNIDADE"),
        percicms(products, "PERCICMS"), percipi(products, "PERCIPI"), codncm(products, "CODNCM"),
        codbarra(products, "CODBARRA"), codgru(products, "CODGRU");
    const dbf::Column material(out, "MATERIAL"), lineDescricao(out, "DESCRICAO"),
        classifica(out, "CLASSIFICA"), lineUnidade(out, "UNIDADE"), aliqicm(out, "ALIQICM"),
        redBscalc(out, "RED_BSCALC"), aliqipi(out, "ALIQIPI"), ncm(out, "NCM"),
        sitTrib(out, "SIT_TRIB"), fatorCv(out, "FATOR_CV"), ean(out, "EAN"), iva(out, "IVA"),
        isServ(out, "IS_SERV"), incentivo(out, "INCENTIVO"), codapur(out, "CODAPUR"),
        volume(out, "VOLUME"), difaliqicm(out, "DIFALIQICM"), rdintericm(out, "RDINTERICM"),
        tipoprdsrv(out, "TIPOPRDSRV"), situacao(out, "SITUACAO"), unidPadr(out, "UNID_PADR");

    std::string text;
    for (products.goTop(); !products.eof(); products.skip()) {
        if (!out.appendBlank()) continue;  // exclusive: only a full disk gets here
        const std::string code = materialCode(codigo.view(products));
        material.replace(out, code);
        text.assign(rt::trimView(descricao.view(products)));
        text += ' ';
        text += rt::trimView(descrica2.view(products));
        lineDescricao.replace(out, text);
        classifica.replace(out, code);
        text.assign(unidade.view(products));
        lineUnidade.replace(out, text);
        unidPadr.replace(out, text);
        aliqicm.replace(out, percicms.num(products));
        redBscalc.replace(out, 100.0);
        aliqipi.replace(out, percipi.num(products));
        ncm.replace(out, std::string(codncm.view(products)));
        sitTrib.replace(out, "000");
        fatorCv.replace(out, 0.0);
        ean.replace(out, std::string(codbarra.view(products)));
        iva.replace(out, 0.0);
        isServ.replace(out, "M");
        incentivo.replace(out, "N");
        codapur.replace(out, "00");
        volume.replace(out, 0.0);
        difaliqicm.replace(out, 0.0);
        rdintericm.replace(out, 0.0);
        tipoprdsrv.replace(out, "1");
        situacao.replace(out, SITUACAO_PRO(codgru.view(products)));
    }
    if (out.recCount() > 0) {
        ctx.db.select("TMP");
        out.copyToText(tables::path("MATER", "", ".TXT"));
    }
    ctx.db.closeAll();
}

}  // namespace accounting

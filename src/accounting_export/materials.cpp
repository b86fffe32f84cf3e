#include "accounting_export/materials.h"

#include "accounting_export/export_tables.h"
#include "accounting_export/field_set.h"
#include "accounting_export/material_code.h"
#include "accounting_export/stock_tables.h"
#include "platform/context/context.h"

namespace accounting {

namespace {

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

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

    const FieldSet in(products, {"CODIGO", "DESCRICAO", "DESCRICA2", "UNIDADE", "PERCICMS",
                                 "PERCIPI", "CODNCM", "CODBARRA", "CODGRU"});
    enum { CODIGO, DESCRICAO, DESCRICA2, UNIDADE, PERCICMS, PERCIPI, CODNCM, CODBARRA, CODGRU };
    const FieldSet line(
        out, {"MATERIAL",   "DESCRICAO", "CLASSIFICA", "UNIDADE",  "ALIQICM",    "RED_BSCALC",
              "ALIQIPI",    "NCM",       "SIT_TRIB",   "FATOR_CV", "EAN",        "IVA",
              "IS_SERV",    "INCENTIVO", "CODAPUR",    "VOLUME",   "DIFALIQICM", "RDINTERICM",
              "TIPOPRDSRV", "SITUACAO",  "UNID_PADR"});
    enum {
        MATERIAL,
        L_DESCRICAO,
        CLASSIFICA,
        L_UNIDADE,
        ALIQICM,
        RED_BSCALC,
        ALIQIPI,
        NCM,
        SIT_TRIB,
        FATOR_CV,
        EAN,
        IVA,
        IS_SERV,
        INCENTIVO,
        CODAPUR,
        VOLUME,
        DIFALIQICM,
        RDINTERICM,
        TIPOPRDSRV,
        SITUACAO,
        UNID_PADR
    };

    std::string text;
    for (products.goTop(); !products.eof(); products.skip()) {
        if (!out.appendBlank()) continue;  // exclusive: only a full disk gets here
        const std::string code = materialCode(in.view(CODIGO));
        line.replace(MATERIAL, code);
        text.assign(trimmed(in.view(DESCRICAO)));
        text += ' ';
        text += trimmed(in.view(DESCRICA2));
        line.replace(L_DESCRICAO, text);
        line.replace(CLASSIFICA, code);
        text.assign(in.view(UNIDADE));
        line.replace(L_UNIDADE, text);
        line.replace(UNID_PADR, text);
        line.replace(ALIQICM, in.num(PERCICMS));
        line.replace(RED_BSCALC, 100.0);
        line.replace(ALIQIPI, in.num(PERCIPI));
        line.replace(NCM, std::string(in.view(CODNCM)));
        line.replace(SIT_TRIB, "000");
        line.replace(FATOR_CV, 0.0);
        line.replace(EAN, std::string(in.view(CODBARRA)));
        line.replace(IVA, 0.0);
        line.replace(IS_SERV, "M");
        line.replace(INCENTIVO, "N");
        line.replace(CODAPUR, "00");
        line.replace(VOLUME, 0.0);
        line.replace(DIFALIQICM, 0.0);
        line.replace(RDINTERICM, 0.0);
        line.replace(TIPOPRDSRV, "1");
        line.replace(SITUACAO, SITUACAO_PRO(in.view(CODGRU)));
    }
    if (out.recCount() > 0) {
        ctx.db.select("TMP");
        out.copyToText(tables::path("MATER", "", ".TXT"));
    }
    ctx.db.closeAll();
}

}  // namespace accounting

// The button rows for given installation directories: which buttons, in which order, with
// which program names, and the alert for a missing remote-desktop tool.
#include "launcher/button_rows.h"

#include <gtest/gtest.h>

#include "installation_fixture.h"

namespace launcher_test {
namespace {

using launcher::ButtonAction;
using launcher::ButtonRow;
using launcher::ClientFlags;
using launcher::createButtonRows;

const std::vector<std::string> kRemoteTools = {"AMMYY.EXE", "SHOWMYPC.EXE", "TEAMVIEW.EXE"};

// "PICTURE:PROGRAM" for module buttons, "PICTURE" for the others.
std::vector<std::string> summary(const std::vector<ButtonRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.action == ButtonAction::RunModule ? r.picture + ":" + r.program
                                                          : r.picture);
    return out;
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ButtonRows, ForGivenInstallations) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        ClientFlags flags;
        std::vector<std::string> expected;
        bool alert;
    };
    const Case cases[] = {
        {"nothing but the launcher", {}, {}, {"BACKUP", "ENCERRAR"}, true},
        {"only BIL.EXE",
         plus({"BIL.EXE"}, kRemoteTools),
         {},
         {"BILPROD:BIL", "REMOTO", "BACKUP", "ENCERRAR"},
         false},
        {"BIL.EXE and XBIL.EXE",
         {"BIL.EXE", "XBIL.EXE"},
         {},
         {"BILPROD:XBIL", "BACKUP", "ENCERRAR"},
         true},
        {"MULTISTK.MEM without stock programs",
         {"MULTISTK.MEM"},
         {},
         {"ESTOQUE:XSTKMENU", "BACKUP", "ENCERRAR"},
         true},
        {"MULTISTK.MEM with XSTK.EXE",
         {"MULTISTK.MEM", "XSTK.EXE"},
         {},
         {"ESTOQUE:XSTKMENU", "BACKUP", "ENCERRAR"},
         true},
        {"STK.EXE", {"STK.EXE"}, {}, {"ESTOQUE:XSTK", "BACKUP", "ENCERRAR"}, true},
        {"XMFG.EXE without KRIX or marker", {"XMFG.EXE"}, {}, {"BACKUP", "ENCERRAR"}, true},
        {"XMFG.EXE with PRODUCAO.MEM",
         {"XMFG.EXE", "PRODUCAO.MEM"},
         {},
         {"PRODUCAO:XMFG", "BACKUP", "ENCERRAR"},
         true},
        {"XMFG.EXE with KRIX",
         {"XMFG.EXE"},
         {false, false, true},
         {"PRODUCAO:XMFG", "BACKUP", "ENCERRAR"},
         true},
        {"XTRD.EXE and XSHP.EXE without KRIX",
         {"XTRD.EXE", "XSHP.EXE"},
         {},
         {"BACKUP", "ENCERRAR"},
         true},
        {"XTRD.EXE and XSHP.EXE with KRIX",
         {"XTRD.EXE", "XSHP.EXE"},
         {false, false, true},
         {"COMERCIAL:XTRD", "EXPEDIC:XSHP", "BACKUP", "ENCERRAR"},
         true},
        {"XPAY.EXE and ZPAY.EXE",
         {"XPAY.EXE", "ZPAY.EXE"},
         {},
         {"PAYROLL:XPAY", "BACKUP", "ENCERRAR"},
         true},
        {"XPAY.EXE, ZPAY.EXE and PAYROLL.EXE",
         {"XPAY.EXE", "ZPAY.EXE", "PAYROLL.EXE"},
         {},
         {"PAYROLL:PAYROLL", "BACKUP", "ENCERRAR"},
         true},
        {"ZPAY.EXE and PAYROLL.EXE",
         {"ZPAY.EXE", "PAYROLL.EXE"},
         {},
         {"PAYROLL:ZPAY", "BACKUP", "ENCERRAR"},
         true},
        {"PAYROLL.EXE alone", {"PAYROLL.EXE"}, {}, {"BACKUP", "ENCERRAR"}, true},
        {"DOS programs give the X names",
         {"APY.EXE", "ARC.EXE", "BNK.EXE", "CUA.EXE", "LDG.EXE", "TXB.EXE", "CST.EXE"},
         {},
         {"CPAGAR:XAPY", "CRECEBER:XARC", "CBANCOS:XBNK", "CCORREN:XCUA", "CONTABIL:XLDG",
          "FISCAL:XTXB", "CUSTOS:XCST", "BACKUP", "ENCERRAR"},
         true},
        {"transfer marker and the client export",
         plus({"TRANBOFF.MEM"}, kRemoteTools),
         {false, true, false},
         {"TRANBOFF", "REMOTO", "BACKUP", "TXTSOLMARINO", "ENCERRAR"},
         false},
        {"two of the three remote tools",
         {"AMMYY.EXE", "TEAMVIEW.EXE"},
         {},
         {"BACKUP", "ENCERRAR"},
         true},
        {"lower-case file names count",
         {"xeqp.exe", "Multistk.Mem"},
         {},
         {"MAQUINAS:XEQP", "ESTOQUE:XSTKMENU", "BACKUP", "ENCERRAR"},
         true},
        {"a folder is not a file", {"XCUS.EXE/"}, {}, {"BACKUP", "ENCERRAR"}, true},
        {"every row, in order",
         plus({"XEQP.EXE", "XSHOP.EXE", "XWKO.EXE", "XFRB.EXE",    "XPUR.EXE", "XTRD.EXE",
               "XSTK.EXE", "XBIL.EXE",  "XSVB.EXE", "XAPY.EXE",    "XARC.EXE", "XBNK.EXE",
               "XHRS.EXE", "XCUA.EXE",  "XREQ.EXE", "XLDG.EXE",    "XTXB.EXE", "XFXA.EXE",
               "XPAY.EXE", "XCST.EXE",  "XMFG.EXE", "XSHP.EXE",    "XCUS.EXE", "FESLOVA.EXE",
               "XPKL.EXE", "XFLT.EXE",  "XRNT.EXE", "TRANBOFF.MEM"},
              kRemoteTools),
         {true, true, true},
         {"MAQUINAS:XEQP",  "SHOP:XSHOP",    "WKO:XWKO",      "FRB:XFRB",        "COMPRAS:XPUR",
          "COMERCIAL:XTRD", "ESTOQUE:XSTK",  "BILPROD:XBIL",  "BILSERV:XSVB",    "CPAGAR:XAPY",
          "CRECEBER:XARC",  "CBANCOS:XBNK",  "CADFUN:XHRS",   "CCORREN:XCUA",    "PEDIDOS:XREQ",
          "CONTABIL:XLDG",  "FISCAL:XTXB",   "ATIVOIMO:XFXA", "PAYROLL:XPAY",    "CUSTOS:XCST",
          "PRODUCAO:XMFG",  "EXPEDIC:XSHP",  "CADCLI:XCUS",   "EVENTOS:FESLOVA", "ROMANEIOS:XPKL",
          "VEICULOS:XFLT",  "LOCACOES:XRNT", "TRANBOFF",      "REMOTO",          "BACKUP",
          "TXTSOLMARINO",   "ENCERRAR"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        for (const auto& f : c.files) {
            if (f.back() == '/')
                fs::create_directories(inst.dir() / f);
            else
                inst.touch(f);
        }
        EXPECT_EQ(summary(createButtonRows(inst.ctx(), c.flags)), c.expected);
        const std::vector<std::string> alert = {
            "alert-box|Attention|if file( \"AMMYY.EXE\" ) .and. file( \"SHOWMYPC.EXE\" ) .and. "
            "file( \"TEAMVIEW.EXE\" )"};
        EXPECT_EQ(inst.ui.transcript(), c.alert ? alert : std::vector<std::string>{});
    }
}

TEST(ButtonRows, PicturesNamesAndTooltips) {
    Installation inst;
    for (const auto& f : kRemoteTools) inst.touch(f);
    inst.touch("XSHOP.EXE");
    const auto rows = createButtonRows(inst.ctx(), {});
    const std::vector<ButtonRow> expected = {
        {"SHOP", "Frente de Loja", "", ButtonAction::RunModule, "XSHOP"},
        {"REMOTO", "Suporte Remoto", "Gerar senha para assistência remota da Vordana Informática",
         ButtonAction::Remote, ""},
        {"BACKUP", "Backup", "Gerar cópia do banco de dados em outra unidade de armazenamento",
         ButtonAction::Backup, ""},
        {"ENCERRAR", "Encerrar", "", ButtonAction::Exit, ""},
    };
    EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace launcher_test

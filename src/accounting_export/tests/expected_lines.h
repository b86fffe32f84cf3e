#pragma once
// The lines the accounting system expects, composed field by field from its layouts: the
// constant fields spelled out here, the varying ones given by each test. Every builder checks
// its line's width against the layout's.
#include <gtest/gtest.h>

#include <string>

#include "support/fixed_width_text.h"

namespace accounting_test {

using testing_support::L;
using testing_support::R;
using testing_support::textFile;

struct SrcParty {
    std::string code, name;
    bool client = true;
    std::string street, city, postalCode, state, cgc, registration, ibge, houseNumber, complement,
        district, phone;
};

inline std::string srcLine(const SrcParty& p) {
    std::string l =
        L("1.101", 5) + L("NF", 3) + L("1", 3) + L("5.101", 5) + R("100.000000", 10) + "2" + "2" +
        R("0.00", 5) + "1" + " " + L("", 8) + L("Compra Cf. NF:  #NF# de #FORN#", 50) + L("", 8) +
        L(p.client ? "Receita Cf. NF: #NF# p/ #CLI#" : "Receita Cf. NF: #NF# p/ #FOR#", 50) +
        R("100.000000", 10) + L(p.code, 10) + L(p.name, 40) + (p.client ? "S" : "N") +
        (p.client ? "N" : "S") + L(p.street, 40) + L(p.city, 20) + L(p.postalCode, 8) +
        L(p.state, 2) + L(p.cgc, 18) + L(p.registration, 18) + "1" +
        L(p.client ? "20100101" : "", 8) + L(p.ibge, 6) + L("", 3) + L("", 3) + L("1.101", 5) +
        L("5.101", 5) + "01" + L("", 15) + L("", 10) + L(p.street, 40) + L(p.houseNumber, 6) +
        L(p.complement, 20) + L("", 10) + L(p.district, 30) + L(p.phone, 14) + L("", 6) +
        R("0", 2) + "1" + L("", 8) + L(p.name, 50) + R("0.00", 5) + R("0.00", 5) + L("", 14);
    EXPECT_EQ(l.size(), 588u);
    return l;
}

struct FmvimInvoice {
    std::string tipo, nfiscal, nfiscal2, xref, emissao, entrada, cdfisc, cp, especie, serie, value,
        uf, tipdoc, model, situacao, saida;
};

inline std::string fmvimLine(const FmvimInvoice& i) {
    const std::string zero = R("0.00", 13);
    std::string l = L(i.tipo, 1) + L(i.nfiscal, 8) + L(i.nfiscal2, 6) + "00" + L(i.xref, 8) + "00" +
                    L(i.emissao, 8) + L(i.entrada, 8) + L(i.cdfisc, 5) + L(i.cp, 10) +
                    L(i.especie, 3) + L(i.serie, 3) + R(i.value, 13) + zero + zero + L(i.uf, 2) +
                    "2" + " " + L("", 8) + zero + L("", 3) + L("", 50) + zero + zero + zero + zero +
                    " " + zero + L(i.tipdoc, 2) + L("", 3) + L("", 2) + L("", 6) + L("", 2) +
                    L(i.model, 2) + L("", 4) + L("", 10) + zero + zero + zero + L("", 8) +
                    L("", 8) + L(i.situacao, 1) + L(i.saida, 8) + " " + L("", 10) + L("", 2) +
                    L("", 3) + R("0", 11) + L("", 8) + R("0.00", 14) + R("0", 3);
    EXPECT_EQ(l.size(), 394u);
    return l;
}

struct Fmvi2Tax {
    std::string tipo, xref, kind, base, rate, tax, cdfisc, situation, remark;
};

inline std::string fmvi2Line(const Fmvi2Tax& t) {
    std::string l = L(t.tipo, 1) + L(t.xref, 8) + L(t.kind, 1) + R(t.base, 13) + R(t.rate, 5) +
                    R("0.00", 5) + R(t.tax, 13) + L(t.cdfisc, 5) + " " + L(t.situation, 1) +
                    L(t.remark, 27) + "  " + "  " + L("", 5) + "0";
    EXPECT_EQ(l.size(), 90u);
    return l;
}

struct Fmvi4Item {
    std::string xref, material, quantity, price, cdfisc, icmsRate, icmsSituation, ipiSituation,
        ipiRate, icms, discount, icmsBase, ipiBase, ipi, stSituation;
};

inline std::string fmvi4Line(const Fmvi4Item& i) {
    std::string l = L(i.xref, 8) + "00" + L(i.material, 14) + R(i.quantity, 16) + R(i.price, 16) +
                    L(i.cdfisc, 5) + R(i.icmsRate, 5) + L(i.icmsSituation, 1) + "  " +
                    R("0.000", 7) + R("0.00", 13) + L(i.ipiSituation, 1) + R(i.ipiRate, 5) + "9" +
                    R("0.00", 5) + R("0.00", 6) + R(i.icms, 11) + "M" + R(i.discount, 13) + "00" +
                    "00" + R(i.icmsBase, 13) + R("0.00", 5) + R("0.00", 13) + R(i.ipiBase, 13) +
                    R(i.ipi, 13) + L("", 5) + R("0.00", 13) + L("", 4) + "0" + L(i.stSituation, 1) +
                    "0" + "1";
    EXPECT_EQ(l.size(), 219u);
    return l;
}

}  // namespace accounting_test

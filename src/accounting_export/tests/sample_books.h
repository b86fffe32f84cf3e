#pragma once
// The fiscal books of March 2024 of a company in SP whose data pass every check: two clients
// with movement (a firm whose name holds code-page-850 letters, and a person), one without,
// one abroad, one deleted; a supplier with movement, the first client's firm again as a
// supplier and a branch of it; fiscal records of both directions appended out of date order,
// with records outside the period, of a CFOP the export does not take and deleted; an IPI
// record with a rate and one without; items of exits and entries.
#include "fiscal_books_installation.h"

namespace accounting_test {

inline rt::Date march(int day) {
    return rt::Date::fromYmd(2024, 3, day);
}

inline FiscalBooks sampleBooks() {
    FiscalBooks b;
    Client padaria;
    padaria.name = "Padaria P\xC6o Quente Ltda";  // "ã" in code page 850
    padaria.number = "12.345.678/0001-95";
    padaria.registration = "111.222.333.444";
    padaria.street = "RUA DAS FLORES";
    padaria.houseNumber = 123;
    padaria.complement = "SALA 2";
    Client maria;
    maria.name = "Maria da Silva";
    maria.number = "123.456.789-09";
    maria.state = "RJ";
    maria.registration = "987654";
    maria.street = "AV ATLANTICA";
    maria.houseNumber = 7;
    maria.city = "RIO DE JANEIRO";
    maria.postalCode = "22010000";
    maria.phone = "";
    maria.ibge = "3304557";
    Client idle;
    idle.name = "Cliente Sem Movimento";
    idle.number = "11.222.333/0001-81";
    Client abroad;
    abroad.name = "Exterior Corp";
    abroad.number = "";
    abroad.state = "ex";
    Client gone;
    gone.name = "Apagado";
    gone.number = "123";
    gone.deleted = true;
    b.clients = {padaria, maria, idle, abroad, gone};

    Client alfa;
    alfa.name = "Fornecedora Alfa S/A";
    alfa.number = "98765432000198";
    alfa.state = "MG";
    alfa.registration = "0620001234567";
    alfa.street = "RODOVIA BR 040";
    alfa.houseNumber = 1500;
    alfa.district = "DISTRITO INDUSTRIAL";
    alfa.city = "BELO HORIZONTE";
    alfa.postalCode = "30000000";
    alfa.phone = "3132221111";
    alfa.ibge = "3106200";
    Client padariaSupplier = padaria;
    padariaSupplier.name = "PADARIA FORNECEDORA";
    padariaSupplier.number = "12345678000195";
    Client branch = padaria;
    branch.name = "PADARIA FILIAL";
    branch.number = "12.345.678/0101-58";
    b.suppliers = {alfa, padariaSupplier, branch};

    Fiscal sale;  // to the bakery, 20 March
    sale.sit = "2";
    sale.cgc = "12345678000195";
    sale.num = "000102";
    sale.date = march(20);
    sale.cfop = "5102";
    sale.value = 1500, sale.base = 1500, sale.rate = 18, sale.icms = 270;
    sale.remark = "VENDA";
    sale.exitNumber = "000102";
    sale.issuer = "55555555000191";
    Fiscal purchase;  // from Alfa, 5 March, issued 1 March
    purchase.sit = "1";
    purchase.cgc = "98765432000198";
    purchase.num = "004711";
    purchase.date = march(5);
    purchase.issued = march(1);
    purchase.cfop = "2102";
    purchase.state = "MG";
    purchase.value = 800.5, purchase.base = 800.5, purchase.rate = 12, purchase.icms = 96.06;
    purchase.remark = "COMPRA";
    purchase.issuer = "98765432000198";
    purchase.model = "55";
    Fiscal toMaria;  // to the person in RJ, 10 March, exempt
    toMaria.sit = "2";
    toMaria.cgc = "12345678909";
    toMaria.num = "000103";
    toMaria.date = march(10);
    toMaria.cfop = "6102";
    toMaria.state = "RJ";
    toMaria.value = 200, toMaria.exempt = 200;
    toMaria.exitNumber = "000103";
    toMaria.issuer = "55555555000191";
    Fiscal april = sale;  // the day after the period
    april.cgc = "11222333000181";
    april.num = "000104";
    april.date = rt::Date::fromYmd(2024, 4, 1);
    Fiscal otherCfop = april;  // in the period, of a CFOP the export does not take
    otherCfop.date = march(15);
    otherCfop.cfop = "0102";
    Fiscal deleted = otherCfop;
    deleted.cfop = "5102";
    deleted.deleted = true;
    Fiscal cancelled = sale;  // the last day of the period
    cancelled.num = "000105";
    cancelled.exitNumber = "000105";
    cancelled.date = march(31);
    cancelled.cfop = "5405";
    cancelled.value = 0, cancelled.base = 0, cancelled.rate = 0, cancelled.icms = 0;
    cancelled.remark = "";
    cancelled.obs = "Nota Cancelada pelo cliente";
    Fiscal fromPadaria;  // an entry from the bakery as supplier, same state
    fromPadaria.sit = "1";
    fromPadaria.cgc = "12345678000195";
    fromPadaria.num = "000900";
    fromPadaria.date = march(12);
    fromPadaria.issued = march(11);
    fromPadaria.cfop = "1102";
    fromPadaria.value = 50, fromPadaria.base = 50, fromPadaria.rate = 18, fromPadaria.icms = 9;
    fromPadaria.issuer = "12345678000195";
    b.fiscal = {sale, purchase, toMaria, april, otherCfop, deleted, cancelled, fromPadaria};

    b.ipi = {{"2", "55555555000191", "1", "", "000102", "5102", 10, 1500, 150, 0, "IPI VENDA"},
             {"1", "98765432000198", "1", "", "004711", "2102", 0, 800.5, 0, 800.5, "ISENTO"}};

    Item pan{"1", "", "000102", "5102", "", "1.001.002", ""};
    pan.quantity = 2, pan.price = 500, pan.rate = 18, pan.ipi = 100;
    Item box{"1", "", "000102", "5102", "", " ABC.9 ", "5405"};
    box.quantity = 1, box.price = 500;
    Item toMariaItem{"1", "", "000103", "6102", "", "77", "6102"};
    toMariaItem.quantity = 4, toMariaItem.price = 50;
    b.exitItems = {box, toMariaItem, pan};

    Item flour{"1", "", "004711", "2102", "98765432000198", "MP-01", ""};
    flour.quantity = 10.5, flour.price = 76.238095, flour.rate = 12, flour.discount = 0.5;
    Item otherSupplier = flour;  // the same invoice number from another firm
    otherSupplier.cgc = "44444444000191";
    otherSupplier.product = "MP-99";
    b.entryItems = {otherSupplier, flour};
    return b;
}

// The same books with one more client whose CNPJ is invalid: the parties step's fatal check
// ends the program.
inline FiscalBooks booksWithAnInvalidCnpj() {
    FiscalBooks b = sampleBooks();
    Client wrong;
    wrong.name = "Invalida Comercio";
    wrong.number = "12.345.678/0001-96";
    b.clients.push_back(wrong);
    return b;
}

}  // namespace accounting_test

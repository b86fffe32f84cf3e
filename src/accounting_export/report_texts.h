#pragma once
// The validation reports of the accounting export, c:\erros1.txt (parties) and c:\erros2.txt
// (invoices): plain text, one problem a line, each line ended by CR LF, these fixed texts in
// code page 1252 (held here in UTF-8 and converted when written) and the registers' values as
// they are stored. docs/formats/accounting_export_reports.md shows the lines.
#include <string_view>

namespace accounting::report_text {

inline constexpr std::string_view kPartiesReport = "c:\\erros1.txt";
inline constexpr std::string_view kInvoicesReport = "c:\\erros2.txt";

// The parties report opens with these two lines and an empty one; the invoices report has no
// header.
inline constexpr std::string_view kPartiesTitle = "ERROS NA GERAÇÃO DO ARQUIVO";
inline constexpr std::string_view kPartiesRule = "---------------------------";

// A party's line: prefix, the name as stored (a-z upper-cased), then the problem.
inline constexpr std::string_view kClient = "CLIENTE: ";
inline constexpr std::string_view kSupplier = "FORNECEDOR: ";
inline constexpr std::string_view kNoDocument = " sem CNPJ/CPF no cadastro";
inline constexpr std::string_view kNoState = " sem ESTADO no cadastro";
inline constexpr std::string_view kInvalidCnpjOpen = " com CNPJ (";  // then 99.999.999/9999-99
inline constexpr std::string_view kInvalidCnpjClose = ") INVÁLIDO";

// A fiscal record's line: lead, the CNPJ or CFOP as stored, middle, the invoice number as
// stored, kBeforeDate, the date as dd/mm/yyyy, tail.
struct InvoiceFault {
    std::string_view lead, middle, tail;
};
inline constexpr std::string_view kBeforeDate = " de ";
inline constexpr InvoiceFault kE1{"O CNPJ ", " da NF de entrada ", " é inválido."};
inline constexpr InvoiceFault kE2{"O CNPJ ", " da NF de entrada ",
                                  " não foi encontrado no cadastro de fornecedores."};
inline constexpr InvoiceFault kE3{"O CFOP ", " da NF ", " é inválido para entradas."};
inline constexpr InvoiceFault kE4{"O CFOP ", " da NF ",
                                  " é inválido para entradas do mesmo estado."};
inline constexpr InvoiceFault kE5{"O CFOP ", " da NF ",
                                  " é inválido para entradas de outro estado."};
inline constexpr InvoiceFault kS1{"O CNPJ ", " da NF de saida ", " é inválido."};
inline constexpr InvoiceFault kS2{"O CNPJ ", " da NF de saida ",
                                  " não foi encontrado no cadastro de clientes."};
inline constexpr InvoiceFault kS3{"O CFOP ", " da NF ", " é inválido para saidas."};
inline constexpr InvoiceFault kS4{"O CFOP ", " da NF ",
                                  " é inválido para saidas para o mesmo estado."};
inline constexpr InvoiceFault kS5{"O CFOP ", " da NF ",
                                  " é inválido para saidas para outro estado."};

// After a fatal problem, once the report has been shown.
inline constexpr std::string_view kStopText =
    "O arquivo de exportação não foi gerado corretamente.";
inline constexpr std::string_view kStopTitle = "Atenção";

}  // namespace accounting::report_text

#pragma once
// The parties step of the accounting export: the clients and suppliers of the fiscal-books
// module with a fiscal record in the period, one line per party code, into .\MMQ\SRC.DBF and
// its text copy SRC.TXT; every register entry validated on the way into c:\erros1.txt.
struct Context;

namespace accounting {

struct ExportState;

// SRC: reads the period; the company suffix is not used (the files carry none). Missing
// numbers or states are warnings: the report is shown in the text viewer, waited for, and the
// step returns. An invalid CNPJ is fatal: after the report, the stop box, and the program ends
// (rt::ProgramExit). Leaves no table open.
void SRC(Context& ctx, const ExportState& state);

}  // namespace accounting

#pragma once
// The invoices step of the accounting export: every fiscal record of the period, checked
// against the party registers and the company's state into c:\erros2.txt, becomes one invoice
// line of .\MMQ\FMVIM<nnn>.DBF with its cross-reference XREF, indexed in FMVIM<nnn>.CDX and
// copied to FMVIM<nnn>.TXT.
struct Context;

namespace accounting {

struct ExportState;
class InvoiceReferences;

// FMVIM: reads the period and the suffix, takes each line's XREF from state.nxref and
// advances it, and keeps in `references` (emptied first) the XREF of each fiscal record by its
// record number for the tax and item lines. Once a check fails no further line is appended,
// the checks go on for every record, the text file is written all the same, and then the
// report is shown in the text viewer, the stop box follows and the program ends
// (rt::ProgramExit). Leaves no table open.
void FMVIM(Context& ctx, ExportState& state, InvoiceReferences& references);

}  // namespace accounting

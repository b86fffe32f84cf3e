#pragma once
// The tax-lines step of the accounting export: for each fiscal record of the period an ICMS
// line, followed by an IPI line when the invoice's IPI record has a rate above zero, into
// .\MMQ\FMVI2<nnn>.DBF, indexed on XREF in FMVI2<nnn>.CDX and copied to FMVI2<nnn>.TXT.
struct Context;

namespace accounting {

struct ExportState;
class InvoiceReferences;

// FMVI2: reads the period and the suffix; each line carries the XREF that the invoices step
// gave its own fiscal record (`references`), blank for a record that got none; the text file
// leaves blank-XREF lines out. Tests nothing, reports nothing. Closes every table when it
// begins and when it ends.
void FMVI2(Context& ctx, const ExportState& state, const InvoiceReferences& references);

}  // namespace accounting

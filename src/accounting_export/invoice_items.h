#pragma once
// The items step of the accounting export: the item records of each fiscal record of the
// period (TIPO50PE for entries, TIPO50P for exits) become item lines of .\MMQ\FMVI4<nnn>.DBF,
// indexed on XREF in FMVI4<nnn>.CDX and copied to FMVI4<nnn>.TXT.
struct Context;

namespace accounting {

struct ExportState;
class InvoiceReferences;

// FMVI4: reads the period and the suffix. Every item record under a fiscal record's key gives
// an item line carrying the XREF that the invoices step gave that fiscal record
// (`references`); an item record is written once, under the first fiscal record that finds
// it, so two fiscal records of one invoice do not repeat its items. The text file leaves
// blank-XREF lines out. Tests nothing, reports nothing. Closes every table when it begins and
// when it ends.
void FMVI4(Context& ctx, const ExportState& state, const InvoiceReferences& references);

}  // namespace accounting

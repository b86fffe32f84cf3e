#pragma once
// The fiscal records of the fiscal-books module (.\TXB\TIPO50.DBF, one per invoice and CFOP)
// that an accounting export takes: those whose CFOP (TOTICMCFO) begins with the digit of an
// entry (1, 2, 3) or an exit (5, 6, 7) and whose date (TOTICMDAT) lies in the period, both
// days included. Every move through the table passes over the others.
#include <string>
#include <string_view>

#include "platform/dbf/table.h"

struct Context;

namespace accounting {

struct ExportState;

namespace fiscal {

inline const std::string kTable = ".\\TXB\\TIPO50.DBF";
inline const std::string kIndex = ".\\TXB\\TIPO50.CDX";

// Opens the fiscal records shared under `alias` with the period's filter. With `firstOrder`
// the first order of TIPO50.CDX controls (the order in which the invoices are numbered);
// otherwise the table stays in record order for the caller to choose.
dbf::Table& open(Context& ctx, const ExportState& state, const std::string& alias, bool firstOrder);

// An entry when the CFOP begins with 1, 2 or 3; anything else is an exit.
inline bool isEntryCfop(std::string_view cfop) {
    return !cfop.empty() && (cfop[0] == '1' || cfop[0] == '2' || cfop[0] == '3');
}

// The CFOP as the accounting system writes it, "9.999": its first character, a point, then its
// second to fourth characters (as far as the text reaches).
std::string cfopLayout(std::string_view cfop);

// How a tax was charged: "1" taxed (an amount above zero), "2" exempt (an exempt amount above
// zero), "3" otherwise. The tax decides first.
inline const char* taxSituation(double tax, double exempt) {
    return tax > 0 ? "1" : exempt > 0 ? "2" : "3";
}

}  // namespace fiscal
}  // namespace accounting

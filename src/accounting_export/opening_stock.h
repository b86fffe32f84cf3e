#pragma once
// The opening-stock file of the accounting export: every product of the stock module's
// register with its quantity at the start of the export's first month, valued at its last
// cost, in .\MMQ\ESTIN<nnn>.DBF and its fixed-width text copy ESTIN<nnn>.TXT.
#include <string_view>

#include "accounting_export/export_state.h"
#include "platform/runtime/date.h"

struct Context;

namespace accounting {

// Fills ESTIN<suffix>.DBF (created empty by CRIARDBFMMQ) in the register's record order and
// copies it to ESTIN<suffix>.TXT when it has lines; closes every table when it ends. A register
// whose product code is wider than the movement items' code cannot be matched against them:
// that is reported through the error handler naming both tables, and the program ends, before
// any line is written.
void ESTIN(Context& ctx, const ExportState& state);

// The opening quantity of one product (its CODIGO as stored): its movement items' entries less
// their exits, counting the movements dated before the first day of the month of `firstDay`
// (an empty movement date counts). Works on the tables ESTIN has open under MV2 (order 2, by
// product), MV1 and TMV; can be negative.
double QUANT_IN(Context& ctx, std::string_view productCode, rt::Date firstDay);

}  // namespace accounting

#pragma once
// The materials file of the accounting export: one line per product of the stock module's
// product register, in .\MMQ\MATER.DBF and its fixed-width text copy MATER.TXT.
#include <string>
#include <string_view>

#include "accounting_export/export_state.h"

struct Context;

namespace accounting {

// Fills MATER.DBF (created empty by CRIARDBFMMQ) in the register's record order and copies it
// to MATER.TXT when it has lines. The register's open is retried while another program holds
// it, as long as the user answers Yes; No ends the program (rt::ProgramExit). Closes every
// table before it begins and when it ends. The state is not used: the file has no suffix.
void MATER(Context& ctx, const ExportState& state);

// The accounting system's situation code of a product from its two-character group code.
std::string SITUACAO_PRO(std::string_view groupCode);

}  // namespace accounting

#pragma once
// The first step of the accounting export: the company's code in the Mastermaq accounting
// system, asked and kept in EMPMMQ.MEM, and the thirteen empty export tables in .\MMQ.
#include <optional>
#include <string>

struct Context;

namespace accounting {

// Asks for the code (the one saved last time is offered; Esc keeps what is shown). A code of 0
// or less returns nothing and writes nothing. Otherwise saves it, makes .\MMQ when missing and
// creates the thirteen tables anew, replacing old ones, and returns the code as three digits
// ("007"). Returns nothing as well when the code does not fit three digits or the folder cannot
// be made (after a stop box) or a table could not be created (after the error dialog): the
// export then must not go on, and `stopText` says why (it stays empty for a code of 0).
std::optional<std::string> CRIARDBFMMQ(Context& ctx, std::string* stopText = nullptr);

}  // namespace accounting

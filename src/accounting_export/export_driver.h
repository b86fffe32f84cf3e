#pragma once
// The accounting export as the user runs it, from the company code to the mailed archive: the
// export tables, the period, the period file and the six file steps in .\MMQ, the two e-mail
// addresses, and the archive mailed to the accounting office.
#include "platform/runtime/outcome.h"

struct Context;

namespace accounting {

// EXPORTAMASTERMAQ: everything it does is shown to the user or left in files. It ends quietly
// when no company code is given; with a stop box, before anything in .\MMQ is deleted or
// written, for an empty or inverted period; with a stop box for an address that is not one
// plain address (nothing is archived or mailed then, and the address is not kept). It tells
// that the archive was sent only when the server accepted it, and only then is the outcome
// finished; otherwise it says why. A step may end the program (rt::ProgramExit).
rt::Outcome EXPORTAMASTERMAQ(Context& ctx);

}  // namespace accounting

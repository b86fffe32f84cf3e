#pragma once
// KORVALIS, the audit export: for the outside audit firm, the folder C:\KORVALIS with the
// description file LEIAME.TXT and eleven dBase tables: the supplier, client and stock-item
// registers in full and the quotations, purchase orders, incoming and outgoing invoices and
// receivable and payable titles of the period the user leaves in the period dialog (proposed:
// the year 2008). The module tables are read shared and never changed. Every run replaces the
// description file and the eleven tables; it ends without a closing message. The outcome is
// finished unless the folder could not be made (after its stop box).
#include "platform/runtime/outcome.h"

struct Context;

namespace exports {

rt::Outcome KORVALIS(Context& ctx);

}  // namespace exports

#pragma once
// The start-up's chores in the installation directory, in their order: DOSUSB.EXE restored
// from DOSUSB1.EXE, REMOTO.ZIP unpacked by PKUNZIP.EXE inside a wait window and then removed,
// and the store-front program XSHOP.EXE copied up from .\BIL.
struct Context;

namespace launcher {

void runFileChores(Context& ctx);

}  // namespace launcher

#pragma once
// CONTROLGPF, the error exit: tells the user, closes every table and hands a fatal error to the
// error handler, which ends the program.
struct Context;

namespace launcher {

[[noreturn]] void CONTROLGPF(Context& ctx);

}  // namespace launcher

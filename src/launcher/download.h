#pragma once
// The download helper: DOWNLOADFILE fetches one address over HTTP into a file (the body plus one
// 0x1A); EXECEXE fetches the supplier's program and runs it only when its signature checks.
#include <string>

struct Context;

namespace launcher {

bool DOWNLOADFILE(const std::string& url, const std::string& targetHostPath);
void EXECEXE(Context& ctx);

}  // namespace launcher

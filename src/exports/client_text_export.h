#pragma once
// The SOLMARINO client's export: five fixed-width text files (with dBase twins) in .\TXT.
#include <string>

struct Context;

namespace exports {

void GERATXTSOLMARINO(Context& ctx);
// The state's name for a two-letter code ("SP" -> "SAO PAULO"); "" when unknown.
std::string NOMEEST(const std::string& code);

}  // namespace exports

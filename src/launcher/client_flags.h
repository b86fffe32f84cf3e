#pragma once
// The client flags LBRENATO, LSOLMARINO and LKRIX, set once at start-up from the company name
// of the register CADEMP.DBF; they decide which buttons the bar shows.
#include <string>

struct Context;

namespace launcher {

struct ClientFlags {
    bool brenato = false;
    bool solmarino = false;
    bool krix = false;
    friend bool operator==(const ClientFlags&, const ClientFlags&) = default;
};

// The flags a company name gives: the name upper-cased (letters a-z only), each client's name
// looked for anywhere in it.
ClientFlags flagsFromName(const std::string& companyName);

// Reads the register: .\BIL\CADEMP.DBF when it exists, opened shared under the alias EMP; while
// the open is refused by another holder, the copies in .\STK, .\ARC, .\APY and .\BNK. All false
// when no copy could be opened. The register is closed again.
ClientFlags readClientFlags(Context& ctx);

}  // namespace launcher

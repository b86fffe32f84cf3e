#include "client_flags.h"

#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace launcher {

ClientFlags flagsFromName(const std::string& companyName) {
    const std::string name = rt::upperAscii(companyName);
    auto has = [&](const char* client) { return name.find(client) != std::string::npos; };
    return {has("BRENATO"), has("SOLMARINO"), has("KRIX")};
}

ClientFlags readClientFlags(Context& ctx) {
    static const char* const kFallbacks[] = {".\\STK\\CADEMP.DBF", ".\\ARC\\CADEMP.DBF",
                                             ".\\APY\\CADEMP.DBF", ".\\BNK\\CADEMP.DBF"};
    if (!ctx.os.fileExists(".\\BIL\\CADEMP.DBF")) return {};

    dbf::Table* emp = ctx.db.use(".\\BIL\\CADEMP.DBF", "EMP");
    for (const char* copy : kFallbacks) {
        if (!ctx.netErr.flag) break;
        // A missing copy is passed over and leaves the flag set for the next one.
        if (ctx.os.fileExists(copy)) emp = ctx.db.use(copy, "EMP");
    }
    if (ctx.netErr.flag || emp == nullptr) {
        // Held everywhere, or a damaged register the user let pass in the error dialog: the
        // flags stay false, as when there is no register at all.
        return {};
    }

    std::string name;
    if (emp->fieldIndex("NOME") >= 0) {
        name = emp->str("NOME");
    } else {
        rt::Error e;
        e.subsystem = "BASE";
        e.genCode = 14;
        e.subCode = 1003;
        e.description = "Variable does not exist";
        e.operation = "NOME";
        e.fileName = emp->path();
        e.canDefault = true;
        ctx.errors.raise(e);  // Default: a blank name
    }
    ctx.db.close("EMP");
    return flagsFromName(name);
}

}  // namespace launcher

// COPYDBF: the copy step of both backups. A backup copy replaces the copy of the same name from
// the last backup; writing straight over it would destroy the last good copy whenever the new
// one fails half-way (a full disk, a unit pulled out) and leave a cut table that looks whole.
// So the copy is written under a temporary name in the target's folder and moved into place
// only once complete.
#include <random>
#include <string>
#include <vector>

#include "backup.h"
#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace maintenance {

namespace {

struct TargetName {
    std::string folder;   // "" when the target names no folder
    std::string base;     // "CEPS"
    std::string dbfExt;   // ".DBF" as given, ".dbf" for a bare name
    std::string memoExt;  // ".FPT" beside an upper-case extension, ".fpt" otherwise
    std::string path(const std::string& b, const std::string& ext) const {
        return folder.empty() ? b + ext : folder + "\\" + b + ext;
    }
};

TargetName splitTarget(const std::string& target) {
    TargetName t;
    std::string name = target;
    const auto slash = target.find_last_of('\\');
    if (slash != std::string::npos) {
        t.folder = target.substr(0, slash);  // "C:" for "C:\X.DBF": joined back with '\'
        name = target.substr(slash + 1);
    }
    const auto dot = name.find_last_of('.');
    t.base = dot == std::string::npos ? name : name.substr(0, dot);
    t.dbfExt = dot == std::string::npos ? ".dbf" : name.substr(dot);
    const bool upper = t.dbfExt.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
    t.memoExt = upper ? ".FPT" : ".fpt";
    return t;
}

// A base name in the target's folder that no file uses yet, neither as table nor as memo file
// (file names compare without regard to case, which fileExists honours).
std::string freshBase(Context& ctx, const TargetName& t) {
    static std::minstd_rand rng{std::random_device{}()};
    std::uniform_int_distribution<int> digits(0, 99999);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string base = std::to_string(digits(rng));
        base = "~BK" + std::string(5 - base.size(), '0') + base;
        if (rt::upperAscii(base) == rt::upperAscii(t.base)) continue;
        if (ctx.os.fileExists(t.path(base, ".DBF")) || ctx.os.fileExists(t.path(base, ".FPT")))
            continue;
        return base;
    }
    return {};
}

void removeCopy(Context& ctx, const TargetName& t, const std::string& base) {
    ctx.os.deleteFile(t.path(base, t.dbfExt));
    ctx.os.deleteFile(t.path(base, t.memoExt));
}

// Moves the finished copy (table and memo file) over the earlier one. The earlier files are
// first moved aside, so that a rename that fails half-way can put them back: a table and its
// memo file only make sense together.
bool moveIntoPlace(Context& ctx, const TargetName& t, const std::string& fresh) {
    const std::string aside = freshBase(ctx, t);
    if (aside.empty()) return false;
    struct Move {
        std::string from, to;
    };
    std::vector<Move> done;
    auto undo = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) ctx.os.renameFile(it->to, it->from);
    };
    auto move = [&](const std::string& from, const std::string& to) {
        if (!ctx.os.renameFile(from, to)) return false;
        done.push_back({from, to});
        return true;
    };
    // An earlier memo file stays where it is when the new copy has none, as a plain copy over
    // the earlier table would leave it.
    const bool freshMemo = ctx.os.fileExists(t.path(fresh, t.memoExt));
    std::vector<std::string> exts{t.dbfExt};
    if (freshMemo) exts.push_back(t.memoExt);
    for (const auto& ext : exts) {
        if (ctx.os.fileExists(t.path(t.base, ext)) &&
            !move(t.path(t.base, ext), t.path(aside, ext))) {
            undo();
            return false;
        }
    }
    // The memo file first: a table in place whose memo file is not yet would be unreadable.
    const std::string order[] = {t.memoExt, t.dbfExt};
    for (const auto& ext : order) {
        if (ctx.os.fileExists(t.path(fresh, ext)) &&
            !move(t.path(fresh, ext), t.path(t.base, ext))) {
            undo();
            return false;
        }
    }
    removeCopy(ctx, t, aside);
    return true;
}

}  // namespace

bool COPYDBF(Context& ctx, const std::string& target) {
    dbf::Table* table = ctx.db.current();
    if (!table || target.empty()) return false;
    const TargetName t = splitTarget(target);
    const std::string fresh = freshBase(ctx, t);
    if (fresh.empty()) return false;

    const unsigned long errorsBefore = ctx.errors.raisedCount();
    try {
        table->copyTo(t.path(fresh, t.dbfExt));
    } catch (...) {
        removeCopy(ctx, t, fresh);
        throw;
    }
    // An error answered with Default may have left a copy cut short: it never replaces the
    // earlier one.
    if (ctx.errors.raisedCount() != errorsBefore || !ctx.os.fileExists(t.path(fresh, t.dbfExt)) ||
        !moveIntoPlace(ctx, t, fresh)) {
        removeCopy(ctx, t, fresh);
        return false;
    }
    return true;
}

}  // namespace maintenance

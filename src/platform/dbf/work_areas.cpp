#include "work_areas.h"

#include <sys/stat.h>

#include "../os/system.h"
#include "../runtime/code_page.h"
#include "../runtime/error_handler.h"
#include "../runtime/network_error.h"
#include "dbf_failure.h"
#include "dbf_header.h"
#include "fpt_file.h"
#include "index_file.h"
#include "output_file.h"
#include "system_paths.h"
#include "table_impl.h"

namespace dbf {

namespace {
bool isFile(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

WorkAreas::WorkAreas(os::System& os, rt::ErrorHandler& errors, rt::NetworkError& netErr)
    : os_(os), errors_(errors), netErr_(netErr) {
    // The engine works with host paths; the user knows the files by drive letter. Every error
    // of the run names them so, whoever raises it.
    previousNamer_ =
        errors_.setFileNamer([&os](const std::string& name) { return os.userFileName(name); });
}

WorkAreas::~WorkAreas() {
    for (auto& t : areas_) {
        try {
            t->impl().close();
        } catch (...) {
            // Nothing can be reported any more; the files are closed all the same.
        }
    }
    errors_.setFileNamer(std::move(previousNamer_));
}

bool WorkAreas::netErr() const {
    return netErr_.flag;
}

Table* WorkAreas::use(const std::string& path, const std::string& alias, bool exclusive) {
    netErr_.clear();
    const std::string sys = withDefaultExtension(path, ".dbf");
    const std::string name = rt::upperAscii(alias.empty() ? baseName(sys) : alias);
    for (;;) {
        try {
            if (find(name)) {
                rt::Error e = dbfError(rt::gencode::kOpen, 1001, "Alias already in use", name, sys);
                e.canDefault = true;
                throw DbfFailure(e);
            }
            OpenRequest req;
            req.systemPath = path;
            req.hostPath = resolveSystemPath(os_, sys, rt::gencode::kOpen);
            req.alias = name;
            req.exclusive = exclusive;
            std::string cdxHost =
                resolveSystemPath(os_, companionName(sys, ".CDX"), rt::gencode::kOpen);
            const bool hasCdx = isFile(cdxHost);
            req.cdxLockScheme = hasCdx;
            req.memoHostPath =
                resolveSystemPath(os_, companionName(sys, ".FPT"), rt::gencode::kOpen);
            TableImpl::OpenStatus status;
            std::unique_ptr<TableImpl> impl = TableImpl::open(req, os_, errors_, netErr_, status);
            if (status == TableImpl::OpenStatus::Refused) {
                netErr_.set();
                return nullptr;
            }
            auto table = std::make_unique<Table>(std::move(impl));
            if (hasCdx) {
                std::unique_ptr<IndexFile> cdx = openCdx(cdxHost, true, errors_, !exclusive);
                if (cdx)
                    table->impl().addIndex(cdxHost, std::move(cdx), false);
                else
                    table->impl().markIndexOpenFailed();
            }
            areas_.push_back(std::move(table));
            current_ = areas_.back().get();
            return current_;
        } catch (const DbfFailure& f) {
            if (errors_.raise(f.error()) != rt::ErrorAction::Retry) return nullptr;
        }
    }
}

void WorkAreas::create(const std::string& path, const std::vector<FieldDef>& fields) {
    const std::string sys = withDefaultExtension(path, ".dbf");
    std::string why = DbfHeader::validate(fields);
    if (!why.empty()) {
        rt::Error e = dbfError(rt::gencode::kArgument, 1003, "Invalid field list", why, sys);
        e.canDefault = true;
        errors_.raise(e);
        return;
    }
    bool memo = false;
    for (const auto& f : fields) memo = memo || f.type == 'M';
    for (;;) {
        try {
            std::string host = resolveSystemPath(os_, sys, rt::gencode::kCreate);
            OutputFile out(host);
            out.write(DbfHeader::build(fields, rt::Date::today()));
            out.write("\x1A");
            out.close();
            if (memo) {
                FptFile::create(
                    resolveSystemPath(os_, companionName(sys, ".FPT"), rt::gencode::kCreate), 0);
            }
            // An index left beside the replaced table describes records that are gone.
            removeStaleIndex(host);
            return;
        } catch (const DbfFailure& f) {
            if (errors_.raise(f.error()) != rt::ErrorAction::Retry) return;
        }
    }
}

Table* WorkAreas::find(const std::string& alias) {
    const std::string name = rt::upperAscii(rt::trim(alias));
    for (auto& t : areas_)
        if (t->alias() == name) return t.get();
    return nullptr;
}

Table& WorkAreas::area(const std::string& alias) {
    if (Table* t = find(alias)) return *t;
    rt::Error e =
        dbfError(rt::gencode::kNoTable, 1002, "Work area not in use", rt::upperAscii(alias), "");
    errors_.raise(e);
    throw rt::ProgramExit(e.summary());
}

Table* WorkAreas::current() {
    return current_;
}

void WorkAreas::select(const std::string& alias) {
    current_ = &area(alias);
}

void WorkAreas::close(const std::string& alias) {
    Table* t = find(alias);
    if (!t) return;
    for (auto it = areas_.begin(); it != areas_.end(); ++it) {
        if (it->get() != t) continue;
        std::unique_ptr<Table> owned = std::move(*it);
        areas_.erase(it);
        if (current_ == t) current_ = nullptr;
        for (;;) {
            try {
                owned->impl().close();
                break;
            } catch (const DbfFailure& f) {
                if (errors_.raise(f.error()) != rt::ErrorAction::Retry) break;
            }
        }
        return;
    }
}

void WorkAreas::closeCurrent() {
    if (current_) close(current_->alias());
}

void WorkAreas::closeAll() {
    while (!areas_.empty()) close(areas_.front()->alias());
    current_ = nullptr;
}

std::vector<std::string> WorkAreas::aliases() const {
    std::vector<std::string> out;
    for (const auto& t : areas_) out.push_back(t->alias());
    return out;
}

}  // namespace dbf

#pragma once
// One table of the audit export, made by the pattern every step follows: a one-second notice;
// the output table created in C:\KORVALIS before anything else, so that a re-run never keeps
// an earlier run's records; the output opened exclusively under an alias of its own (its
// source may bear the same name); the required files tested (one missing: the table stays
// empty, without a message); the sources opened shared with their bags, the last one driving;
// its order by number and its filter; the walk with the step's record work; every table
// closed.
//
// A source whose shared open another program refuses is an error naming the file that ends
// the program (the error dialog allows only Quit), as the next operation on the empty work
// area would. A step that cannot read its sources (a damaged table or bag, an order the bag
// lacks, a page that cannot be read) ends once the error dialog has been answered, keeping
// what it wrote: going on would only raise the same error record after record.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/column.h"
#include "platform/dbf/field_def.h"
#include "platform/dbf/key_value.h"
#include "platform/dbf/table.h"
#include "platform/runtime/date.h"

struct Context;

namespace exports {

// The export's period, both days included; an empty date precedes every date.
struct AuditPeriod {
    rt::Date first, last;
    bool contains(rt::Date day) const { return first <= day && day <= last; }
};

class AuditStep;

// What a step does once its tables are open: the driving table's filter (none when empty) and
// the work for each record the walk reaches.
struct StepWork {
    std::function<bool(const dbf::Table&)> filter;
    std::function<void()> record;
};

// One step as the export runs it: its notice, its output table and layout, its sources and the
// work it binds once they are open.
struct StepPlan {
    std::string_view notice;
    std::string table;  // the output's base name, e.g. "CADFOR"
    const std::vector<dbf::FieldDef>* fields = nullptr;
    // Each source as a system path without extension (".\APY\CADFOR"): its .DBF and .CDX are
    // the step's required files. Opened in this order under their base names; the last one
    // drives the walk.
    std::vector<std::string> sources;
    int order = 0;  // the driving bag's order walked; 0 keeps its first
    std::function<StepWork(AuditStep&)> bind;
};

class AuditStep {
  public:
    AuditStep(Context& ctx, const AuditPeriod& period) : ctx_(ctx), period_(period) {}

    void run(const StepPlan& plan);

    // For the steps' record work.
    const AuditPeriod& period() const { return period_; }
    dbf::Table& output() { return *output_; }
    dbf::Table& source(const std::string& alias);
    // Navigation that ends the step when it fails (see above).
    bool seek(dbf::Table& table, const dbf::KeyValue& key);
    void next(dbf::Table& table);
    // Appends a blank record to the output (opened exclusively, so no lock can fail).
    void append();

  private:
    void notice(std::string_view text);
    bool requiredFilesPresent(const StepPlan& plan) const;
    bool openSources(const StepPlan& plan);
    void walk(const StepPlan& plan, dbf::Table& driving);
    // After a navigation step: ends the step when the error handler was called meanwhile.
    void endOnError(unsigned long raisedBefore) const;

    Context& ctx_;
    AuditPeriod period_;
    dbf::Table* output_ = nullptr;
};

}  // namespace exports

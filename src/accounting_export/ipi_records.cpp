#include "accounting_export/ipi_records.h"

#include "accounting_export/source_tables.h"
#include "platform/context/context.h"

namespace accounting {

namespace {

dbf::Table& openIpiRecords(Context& ctx) {
    dbf::Table& t = openTable(ctx, ".\\TXB\\TIPO51.DBF", "T51");
    useIndexOrder(ctx, t, ".\\TXB\\TIPO51.CDX", 1);
    return t;
}

}  // namespace

IpiRecords::IpiRecords(Context& ctx, const dbf::Table& fiscal)
    : fiscal_(fiscal),
      t51_(openIpiRecords(ctx)),
      sit_(ctx.errors, fiscal, "TOTICMSIT"),
      issuer_(ctx.errors, fiscal, "COMP50EMI"),
      series_(ctx.errors, fiscal, "TOTICMSER"),
      subSeries_(ctx.errors, fiscal, "TOTICMSUB"),
      number_(ctx.errors, fiscal, "TOTICMNUM"),
      rate_(ctx.errors, t51_, "COMP51IPI"),
      cfop_(ctx.errors, t51_, "TOTIPICFO"),
      base_(ctx.errors, t51_, "TOTIPIBAS"),
      tax_(ctx.errors, t51_, "TOTIPIIPI"),
      exempt_(ctx.errors, t51_, "TOTIPIISE"),
      remark_(ctx.errors, t51_, "COMP51OBS") {}

bool IpiRecords::find() {
    key_.clear();
    key_ += sit_.view(fiscal_).substr(0, 1);
    key_ += issuer_.dateText(fiscal_);
    key_ += series_.view(fiscal_);
    key_ += subSeries_.view(fiscal_);
    key_ += number_.view(fiscal_);
    found_ = t51_.seek(key_);
    return found_;
}

}  // namespace accounting

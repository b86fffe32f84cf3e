#pragma once
// One work area with an open dBase table (DBF, with its CDX orders and FPT memos). Walks,
// seeks, counts of visible records and copies pass over deleted records and records that fail
// the filter. The current record is blank (every field blank, zero, empty or false) at the end.
// Errors go to the error handler; an open refused by another holder only sets the
// network-error flag (see WorkAreas). In shared use, what other stations wrote (records, the
// record count, index entries) is read afresh at every jump (goTop, goBottom, goTo, seek,
// skip(0), a change of order) and after every lock; what this station wrote reaches the files
// before its locks are given back. Index pages are read under the shared lock of their file and
// changed under its exclusive one, and memo blocks are handed out under the memo file's lock,
// as the other xBase programs do; a lock not had in five seconds is a lock error. The header's
// record count is written by appends only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../runtime/date.h"
#include "field_def.h"
#include "index_definition.h"
#include "key_value.h"

namespace dbf {

class TableImpl;

class Table {
public:
    explicit Table(std::unique_ptr<TableImpl> impl);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& alias() const;
    const std::string& path() const;  // the system path it was opened with
    const std::string& hostPath() const;  // where that path led when it was opened
    bool exclusive() const;
    const std::vector<FieldDef>& fields() const;
    int fieldIndex(const std::string& name) const;  // case-insensitive; -1 when missing

    // --- navigation in the controlling order (record order when none) -------------------
    void goTop();
    void goBottom();
    void skip(long count = 1);
    void goTo(uint32_t recno);  // physical record, whatever the order; past the end: eof
    bool eof() const;
    bool bof() const;
    uint32_t recNo() const;     // record count + 1 at the end
    uint32_t recCount() const;  // every record, deleted ones and those the filter hides included
    bool deleted() const;

    // --- fields of the current record --------------------------------------------------
    std::string str(const std::string& field) const;  // raw bytes at full width (C, N, D, L)
    // The same bytes without a copy, valid until the table moves or the record is assigned.
    std::string_view view(const std::string& field) const;
    double num(const std::string& field) const;       // N, F (and binary numeric types)
    rt::Date date(const std::string& field) const;    // D
    bool logical(const std::string& field) const;     // L
    std::string memo(const std::string& field) const; // M: the memo's bytes, "" when none
    bool isBlank(const std::string& field) const;     // never given a value since appended

    // Assigns a field of the current record (nothing at the end): text cut or blank-padded to
    // the width; numbers to the field's decimals (halves away from zero, 16 significant
    // digits), one too wide going to the error handler, whose Default stores asterisks over
    // the field. A value of another type than the field's is an error (Default: unchanged).
    void replace(const std::string& field, const std::string& text);
    void replace(const std::string& field, const char* text) { replace(field, std::string(text)); }
    void replace(const std::string& field, double number);
    void replace(const std::string& field, int number) { replace(field, double(number)); }
    void replace(const std::string& field, rt::Date date);
    void replace(const std::string& field, bool value);
    void replaceMemo(const std::string& field, const std::string& bytes);

    // The same by the field's position (fieldIndex()), for walks that name the same fields
    // record after record. A position outside the fields goes to the error handler as an
    // unknown name does.
    std::string_view view(int field) const;
    double num(int field) const;
    rt::Date date(int field) const;
    bool logical(int field) const;
    void replace(int field, std::string_view text);
    void replace(int field, const std::string& text) { replace(field, std::string_view(text)); }
    void replace(int field, const char* text) { replace(field, std::string_view(text)); }
    void replace(int field, double number);
    void replace(int field, int number) { replace(field, double(number)); }
    void replace(int field, rt::Date date);
    void replace(int field, bool value);

    // A blank record at the end, current and locked (shared: added under the header lock,
    // after every record another station has added). false, with the network-error flag set
    // and nothing added, when either lock cannot be had.
    bool appendBlank();
    void deleteRecord();  // marks the current record deleted

    // Locks of the current record or of the whole table: one attempt each, no wait; true in
    // exclusive use. A record lock gives back the record locked before. unlock() gives back
    // every lock, once what this station changed has reached the files.
    bool lockRecord();
    bool lockFile();
    void unlock();

    // --- indexes ------------------------------------------------------------------------
    void clearIndexes();  // back to record order
    // Opens an index file; when no order controls the table, its first order does, at the
    // first record.
    void addIndex(const std::string& path);
    // A new index file (".cdx" added to a bare name, an old file replaced) holding one tag
    // named after the file; it controls the table, at the first record.
    void createIndex(const std::string& path, const IndexSpec& spec);
    // Orders are counted through the index files in the order added, and within a file by
    // the position of their tag header (creation order). 0 = record order.
    void setOrder(int order);
    int order() const;
    int orderCount() const;
    // Seek in the controlling order; a shorter character key finds the first entry beginning
    // with it. Not found: at the end (blank record).
    bool seek(const KeyValue& key);
    bool found() const;

    // First record, seek, skip and the end test pass over the records failing the filter.
    void setFilter(std::function<bool(const Table&)> filter);
    void clearFilter();

    // Copies to a new table: all fields, the visible records in current order, a memo file
    // where needed, no index. ".dbf" added to a bare name.
    void copyTo(const std::string& path);
    // The fixed-width text copy of the visible records meeting `condition`, in current order
    // (docs/formats/fixed_width.md). Afterwards at the end.
    void copyToText(const std::string& path, const std::function<bool(const Table&)>& condition = {});

    void flush();
    TableImpl& impl() { return *impl_; }

private:
    std::unique_ptr<TableImpl> impl_;
};

}  // namespace dbf

#pragma once
// The inside of an open table: the file and its header, the record window, the memo file, the
// current record, the index orders, the filter and the locks. Table forwards to it and turns
// the engine's failures into calls of the error handler.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbf_failure.h"
#include "dbf_header.h"
#include "fpt_file.h"
#include "index_definition.h"
#include "index_file.h"
#include "record_store.h"
#include "table_locks.h"

namespace os {
class System;
}
namespace rt {
class ErrorHandler;
struct NetworkError;
}  // namespace rt

namespace dbf {

class Table;

struct OpenRequest {
    std::string systemPath;  // as the caller gave it
    std::string hostPath;
    std::string alias;
    bool exclusive = false;
    bool cdxLockScheme = false;  // the table has a compound index
    std::string memoHostPath;    // the memo file, when the header names memo fields
};

class TableImpl {
  public:
    enum class OpenStatus { Ok, Refused };
    // Opens the table file (and its memo file); Refused when another holder's share mode or
    // access rights forbid it. Throws DbfFailure for every other failure.
    static std::unique_ptr<TableImpl> open(const OpenRequest& req, os::System& os,
                                           rt::ErrorHandler& errors, rt::NetworkError& netErr,
                                           OpenStatus& status);
    ~TableImpl();

    void setOwner(const Table* owner) { owner_ = owner; }
    os::System& system() { return os_; }
    rt::ErrorHandler& errors() { return errors_; }
    // Reports a failure to the error handler; true when the caller should try again.
    bool report(const DbfFailure& f);

    const std::string& alias() const { return alias_; }
    const std::string& path() const { return path_; }
    const std::string& hostPath() const { return hostPath_; }
    bool exclusive() const { return exclusive_; }
    const std::vector<FieldDef>& fields() const { return header_.fields; }
    const DbfHeader& header() const { return header_; }
    int fieldIndex(const std::string& name) const {
        // Walks ask for the same field record after record: that one first, without copies.
        if (lastField_ >= 0) {
            const std::string& f = fieldNames_[size_t(lastField_)];
            if (f.size() == name.size()) {
                size_t i = 0;
                while (i < f.size() && f[i] == name[i]) ++i;
                if (i == f.size()) return lastField_;
            }
        }
        return findField(name);
    }
    int requireField(const std::string& name, const char* operation) const {  // throws
        int i = fieldIndex(name);
        if (i < 0) throwNoField(name, operation);
        return i;
    }
    int requireIndex(int i, const char* operation) const {  // throws
        if (i < 0 || size_t(i) >= header_.fields.size())
            throwNoField("#" + std::to_string(i), operation);
        return i;
    }

    // navigation
    void goTop();
    void goBottom();
    // goTop / goBottom; a step back before the first record lands there within its walk.
    void goEnd(bool top, bool newWalk = true);
    void skip(long count);
    void goTo(uint32_t recno);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    uint32_t recNo() const { return recno_; }
    uint32_t recCount();
    bool deleted() const { return rec_[0] == '*'; }
    bool found() const { return found_; }

    // fields of the current record
    std::string_view fieldBytes(int i) const {
        return std::string_view(rec_ + header_.offsets[size_t(i)],
                                size_t(header_.fields[size_t(i)].length));
    }
    std::string memo(int i);
    void replaceText(int i, std::string_view text);
    void replaceNumber(int i, double value);
    void replaceDate(int i, rt::Date date);
    void replaceLogical(int i, bool value);
    void replaceMemo(int i, const std::string& bytes);
    bool appendBlank();
    void deleteRecord();

    // locks
    bool lockRecord();
    bool lockFile();
    void unlock();

    // orders
    void clearIndexes();
    // Adds an index file to the list; with `mayControl`, its first order controls the table
    // when none does (the same-named index opened with the table does not).
    void addIndex(const std::string& hostPath, std::unique_ptr<IndexFile> file,
                  bool mayControl = true);
    void markIndexOpenFailed() { indexOpenFailed_ = true; }
    // When the index file is already in the list: its first order controls if none does (as
    // when it is added), and true.
    bool useOpenIndex(const std::string& hostPath);
    void createIndex(const std::string& hostPath, const IndexSpec& spec);
    void setOrder(int order);
    // The key (and FOR condition) of an order read from an index file, given by a caller that
    // knows how the file was made (the expression text is not evaluated here): the order is
    // then kept current as one created in this session is. Order numbers as setOrder().
    void bindOrderKey(int order, std::function<KeyValue(const Table&)> key,
                      std::function<bool(const Table&)> forCondition = {});
    int order() const { return order_; }
    int orderCount() const;
    bool seek(const KeyValue& key);
    void setFilter(std::function<bool(const Table&)> filter) { filter_ = std::move(filter); }
    void clearFilter() { filter_ = nullptr; }

    // copies
    void copyTo(const std::string& hostPath);
    void copyToText(const std::string& hostPath,
                    const std::function<bool(const Table&)>& condition);

    // Writes the current record, every changed record, the record count and the memo header.
    void flush();
    void close();

    // For walks that read the records through the table's own cursor (copies, index builds).
    const char* currentRecord() const { return rec_; }
    FptFile* memoFile() { return fpt_.get(); }

  private:
    struct OrderSlot {
        IndexOrder* order = nullptr;
        std::function<KeyValue(const Table&)> key;  // empty: a foreign order
        std::function<bool(const Table&)> forCondition;
        std::string file;  // host path of its index file, for errors
    };
    struct OpenIndex {
        std::string hostPath;
        std::unique_ptr<IndexFile> file;
        std::vector<OrderSlot> slots;
    };

    TableImpl(os::System& os, rt::ErrorHandler& errors, rt::NetworkError& netErr);

    // The entries of an index being built on every record (deleted ones too) that passes the
    // spec's FOR condition.
    KeyBuffer gatherKeys(const IndexSpec& spec, const TagInfo& tag);

    // current record
    void load(uint32_t recno);  // makes recno current (no visibility test)
    // Makes current the record an index entry names, checking it against the table: false for
    // an entry past the table's records (reported once from a jump to the next), to be passed
    // over.
    bool loadIndexEntry(uint32_t recno, const std::string& indexFile);
    void toEof();
    bool visible();  // current record: not deleted, passes the filter
    // Writes the current record back when changed, indexes kept current.
    void commit() {
        if (dirty_) commitChanges();
    }
    void commitChanges();
    int findField(const std::string& name) const;
    void buildNameSlots();
    [[noreturn]] void throwNoField(const std::string& name, const char* operation) const;
    void beginChange(bool keysMayChange, const char* operation);
    char* fieldOut(int i);
    void requireWritable(const char* operation) const;

    // order cursor
    OrderSlot* controlling();
    std::vector<OrderSlot*> allSlots();
    std::optional<std::string> keyOf(const OrderSlot& slot);
    bool syncCursor();  // positions the controlling order at the current record
    // Forward walks in an order step the cursor a few entries ahead and ask for those records
    // early, so that their reads overlap; anything else first brings the cursor back, or,
    // when it puts the cursor elsewhere anyway, forgets those entries (dropAhead).
    void settleCursor();
    void dropAhead();
    bool rawFirst();
    bool rawLast();
    bool rawNext();
    bool rawPrev();
    // The entries of a seek, the controlling order's cursor put on the first of them.
    bool seekEntries(OrderSlot& slot, const std::string& encoded, bool prefix);
    bool firstVisibleForward();   // from the current raw position
    bool firstVisibleBackward();  // from the current raw position
    // Whether another station may change the files meanwhile: not in exclusive use, nor while
    // this open holds the file lock (every writer takes a record lock or the file lock first,
    // and both lie inside the file lock's range). A record lock alone keeps nobody out: other
    // stations change other records and the same index pages.
    bool othersMayWrite() const { return !exclusive_ && !locks_->fileLocked(); }
    void refreshIfShared();
    // Shared use, before a jump (top, bottom, a record number, a seek): the records as the file
    // now holds them and, with `recount`, the record count as the header now says.
    void refreshForJump(bool recount);
    // While another station may write: the shared lock of the index files (all, or only the
    // controlling order's) for an operation that reads their pages; nothing otherwise.
    TableLocks::IndexHold readIndexes(bool controllingOnly, const char* operation);
    // The same whoever else may write (a shared open), and the exclusive lock of all of them
    // for a change of their pages.
    TableLocks::IndexHold holdIndexes(bool controllingOnly, bool exclusive, const char* operation);
    // The index files the hold has just locked drop the pages another program changed; the
    // cursor stays on its entry where that entry is still there.
    void refreshIndexes(const TableLocks::IndexHold& hold);

    os::System& os_;
    rt::ErrorHandler& errors_;
    rt::NetworkError& netErr_;
    const Table* owner_ = nullptr;
    std::string alias_, path_, hostPath_;
    bool exclusive_ = false;
    int fd_ = -1;
    DbfHeader header_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<FptFile> fpt_;
    std::unique_ptr<TableLocks> locks_;
    std::vector<std::string> fieldNames_;  // in capitals
    mutable int lastField_ = -1;           // the field found last: walks ask for it again
    // Open-addressed hash of fieldNames_ (each name's first field; -1 empty), a power of two
    // in size: a name is found in one or two probes instead of a pass over every field.
    std::vector<int> nameSlots_;

    // The current record: in the record window while it is only read, in own_ once changed
    // (the window never moves in memory; it is reloaded only when another record is loaded).
    const char* rec_ = nullptr;
    std::string own_;
    std::string blank_;  // a record of blanks
    uint32_t recno_ = 1;
    bool eof_ = true, bof_ = true, found_ = false;
    bool dirty_ = false, isNew_ = false, keysSnapshotted_ = false;
    std::vector<std::optional<std::string>> oldKeys_;
    bool modified_ = false;  // anything written since the header date was last written

    std::vector<OpenIndex> indexes_;
    int order_ = 0;
    bool cursorSynced_ = false;
    std::string keyBeforeRefresh_;      // kept between seeks: its buffer is not allocated anew
    std::vector<IndexFile*> lockList_;  // the same for the index files an operation locks
    // A walk steps 64 entries ahead at first, then twice as many each time up to 1024: few
    // steps back when it is interrupted early, one index lock for many entries when it is not.
    static constexpr size_t kAheadFirst = 64, kAheadMost = 1024;
    static constexpr size_t kPrefetch = 64;  // how far ahead their records are asked for
    size_t aheadSpan_ = kAheadFirst;
    std::vector<uint32_t> ahead_;   // records of the entries the cursor stepped over ahead
    size_t aheadPos_ = 0;           // the next of them to visit
    long aheadCurrent_ = -1;        // the one visited last (-1: none, the cursor's entry before)
    bool aheadEnd_ = false;         // the cursor ran past the last entry while stepping ahead
    bool indexOpenFailed_ = false;  // the same-named index could not be opened
    bool missingReported_ = false;  // an entry past the table's records told since the last jump
    std::function<bool(const Table&)> filter_;
};

}  // namespace dbf

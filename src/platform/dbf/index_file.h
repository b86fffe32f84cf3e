#pragma once
// The seam between a table and its compound index files: an index file holds orders (tags) in
// creation order; each order is a cursor over (key bytes, record number) entries in key order,
// equal keys in record-number order. Key bytes are the stored form: character keys padded to
// the key length, numbers and dates as 8-byte order-preserving encodings (see encodeKey).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "field_def.h"
#include "key_buffer.h"
#include "key_value.h"

namespace rt { class ErrorHandler; }

namespace dbf {

struct TagInfo {
    std::string name;           // tag name in capitals
    std::string keyExpression;  // as stored
    std::string forExpression;  // "" when none
    char keyType = 'C';         // 'C', 'N', 'D', 'L'
    int keyLength = 0;
    bool descending = false;
    bool unique = false;
};

struct KeyEntry {
    std::string key;  // stored form, keyLength bytes
    uint32_t recno = 0;
};

// Stored form of a key of the given type: C padded with blanks (or cut) to keyLength; N and
// D (Julian day) as the 8-byte order-preserving encoding of the double; L as "T"/"F".
std::string encodeKey(const KeyValue& value, char keyType, int keyLength);
double decodeNumericKey(std::string_view stored);  // inverse for N and D keys
// Type of the key an expression yields on a table with these fields: a bare field name (with
// or without an alias prefix) gives the field's type (N for the numeric types, D for dates, L
// for logicals); a bare name that is no field of the table gives '\0' (the order's own guess
// stands); anything else gives character keys.
char keyTypeOfExpression(std::string_view expression, int keyLength,
                         const std::vector<FieldDef>& fields);

class IndexOrder {
public:
    virtual ~IndexOrder() = default;
    virtual const TagInfo& info() const = 0;
    // A tag does not store its key type; openCdx guesses it from the expression text and the
    // stored keys. The table, which knows its fields (keyTypeOfExpression), may set it.
    virtual void setKeyType(char keyType) {}

    // Cursor over the entries in the order's sequence (descending tags walk high to low).
    virtual bool first() = 0;  // false when the order is empty
    virtual bool last() = 0;
    virtual bool next() = 0;   // false past the last entry (then atEnd)
    // false before the first entry, the cursor staying on it; from the end: to the last entry.
    virtual bool prev() = 0;
    virtual bool atEnd() const = 0;
    virtual uint32_t recno() const = 0;        // of the current entry
    virtual std::string_view key() const = 0;  // of the current entry
    // Positions at the first entry (in the order's sequence) whose key is not before `key`;
    // `key` may be shorter than the key length (a prefix). Returns true when that entry's key
    // begins with `key`.
    virtual bool seek(std::string_view key) = 0;
    // Positions at the entry of (key, recno); false (at the end) when it is not there.
    virtual bool find(std::string_view key, uint32_t recno) = 0;

    // Maintenance, for files opened writable. The cursor stays on its entry. A unique order
    // keeps the first record of each key and ignores further ones. Inserts may be held back
    // until the order is next used or the file flushed.
    virtual void insert(std::string_view key, uint32_t recno) = 0;
    virtual void remove(std::string_view key, uint32_t recno) = 0;
};

// Thrown by a read of an index file told to read nothing of the file (setCachedOnly) when a
// page it needs is not cached.
struct IndexPagesNotCached {};

class IndexFile {
public:
    virtual ~IndexFile() = default;
    virtual const std::string& hostPath() const = 0;
    virtual int orderCount() const = 0;    // tags in creation order
    virtual IndexOrder& order(int i) = 0;  // 0-based, creation order
    virtual void flush() = 0;              // writes pending pages
    // Forgets cached pages when another program has changed the file since they were read
    // (its size or a change counter moved); cursors then stand at the end. The table calls
    // it after taking a lock in shared use. Pending pages are written first.
    virtual void refresh() {}
    // Shared use: one attempt at the lock of the file's pages, the byte-range lock that every
    // program sharing the file takes (exclusive to change pages, shared to read them); and its
    // release. A change from shared to exclusive or back is one call.
    virtual bool tryLock(bool exclusive) { return true; }
    virtual void unlock() {}
    // Shared use, without the lock: true when no change counter has moved since the cached
    // pages were read, which are then as current as a read under the lock would make them. A
    // check of the file's size falls due now and then: false then, and refresh() makes it.
    virtual bool unchanged() { return false; }
    // Under the exclusive lock, before a change whose record is written first: moves the change
    // counter in the file at once, so that unchanged() elsewhere is false from then on.
    virtual void announceChange() {}
    // While on, reads use the cached pages only (IndexPagesNotCached when one is missing).
    virtual void setCachedOnly(bool on) {}
};

// Opens a compound index (CDX). Damaged files go to the error handler naming the file. In
// `shared` use the file is read under its shared lock, waited for as the table waits for it.
std::unique_ptr<IndexFile> openCdx(const std::string& hostPath, bool writable,
                                   rt::ErrorHandler& errors, bool shared = false);
// Writes a new CDX holding one tag built from `keys` (any order; sorted where they lie) and
// opens it writable. The file is written beside the one it replaces and put in its place only
// once whole and on the disk: after a failure (told to the error handler, which is offered
// Retry only where a retry may mend it) any old file of that name is as it was. The change
// counter goes on from the old file's. The keys' fill byte is the tag's: blank for character
// keys, zero for numbers and dates.
std::unique_ptr<IndexFile> buildCdx(const std::string& hostPath, const TagInfo& tag, KeyBuffer keys,
                                    rt::ErrorHandler& errors);
// The same from separate entries (keys padded or cut to the key length).
std::unique_ptr<IndexFile> buildCdx(const std::string& hostPath, const TagInfo& tag,
                                    std::vector<KeyEntry> entries, rt::ErrorHandler& errors);

}  // namespace dbf

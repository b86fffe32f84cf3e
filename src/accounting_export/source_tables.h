#pragma once
// Opening the fiscal-books module's tables that the accounting export reads: shared, never
// changed, with the module's own index files. The layouts and index keys belong to that
// module; the export needs certain orders to exist and says so, naming the file, when one is
// missing, instead of seeking in another order and exporting what it happens to find.
#include <string>

#include "platform/dbf/table.h"

struct Context;

namespace accounting {

// Opens the table under `alias` (shared, or exclusive for the export's own tables), in record
// order at its first record. An open that fails (another program holds the table, access
// denied, a damaged file answered with Default) goes to the error dialog as an open error
// naming the table: Retry tries again, Quit ends the program.
dbf::Table& openTable(Context& ctx, const std::string& path, const std::string& alias,
                      bool exclusive = false);

// Adds the index file (already open with its table or not) and makes its order `order`
// (counted from 1 in the file's creation order) the controlling one. A file without that
// order ends the program through the error dialog, naming the index file.
void useIndexOrder(Context& ctx, dbf::Table& table, const std::string& indexPath, int order);

}  // namespace accounting

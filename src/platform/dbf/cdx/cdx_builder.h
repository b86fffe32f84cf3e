#pragma once
// Writes a new compound index holding one tag, from its entries already in the tag's order:
// the leaves packed full in one pass over the entries, then each interior level, every page
// written once, front to back, as it fills. The file is a proper compound file (tag directory
// plus tag) so that other programs read and maintain it. It is written beside the file it
// replaces and renamed over it once whole and flushed to the disk.
#include <string>

#include "platform/dbf/index_file.h"
#include "sorted_entries.h"

namespace dbf::cdx {

class CdxBuilder {
  public:
    // Throws CdxError when the tag cannot be written (key length, expressions, name).
    CdxBuilder(std::string hostPath, TagInfo tag);
    // The byte that pads the tag's keys and that leaves leave off their ends.
    char fill() const { return fill_; }
    // Throws CdxError.
    void write(const SortedEntries& entries);

  private:
    std::string path_;
    TagInfo tag_;
    std::string name_;  // in the tag directory
    char fill_;
};

}  // namespace dbf::cdx

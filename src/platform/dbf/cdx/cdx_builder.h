#pragma once
// Writes a new compound index holding one tag, from unsorted entries: sorted by key and record
// number, leaves packed full and written bottom-up, then each interior level. The file is a
// proper compound file (tag directory plus tag) so that other programs read and maintain it.
#include <string>
#include <vector>

#include "platform/dbf/index_file.h"

namespace dbf::cdx {

class CdxBuilder {
  public:
    CdxBuilder(std::string hostPath, TagInfo tag);
    // Throws CdxError. `entries` are sorted in place.
    void write(std::vector<KeyEntry>& entries);

  private:
    std::string path_;
    TagInfo tag_;
};

}  // namespace dbf::cdx

// Placeholder until the compound-index reader and writer land; the table engine links against
// these entry points.
#include <stdexcept>

#include "platform/dbf/index_file.h"

namespace dbf {

std::string encodeKey(const KeyValue&, char, int) { throw std::logic_error("CDX not built yet"); }
double decodeNumericKey(std::string_view) { throw std::logic_error("CDX not built yet"); }
std::unique_ptr<IndexFile> openCdx(const std::string&, bool, rt::ErrorHandler&) {
    throw std::logic_error("CDX not built yet");
}
std::unique_ptr<IndexFile> buildCdx(const std::string&, const TagInfo&, std::vector<KeyEntry>,
                                    rt::ErrorHandler&) {
    throw std::logic_error("CDX not built yet");
}

}  // namespace dbf

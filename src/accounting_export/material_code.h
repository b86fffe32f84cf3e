#pragma once
// The material code by which the accounting system knows a product: the stock module's product
// code without its points and without leading and trailing blanks. The materials file and the
// invoice items derive it by the same rule, so that an item's code meets its material's line.
#include <string>
#include <string_view>

namespace accounting {

std::string materialCode(std::string_view productCode);

}  // namespace accounting

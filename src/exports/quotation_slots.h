#pragma once
// The ten item slots of a quotation record. Slot k's fields are a stem followed by the last
// digit of k ("CODPRO1" ... "CODPRO9", "CODPRO0" for slot 10); its four quoted prices add the
// price number after that digit ("PRECO11" ... "PRECO14", "PRECO01" ... "PRECO04").
#include <string>
#include <string_view>

namespace exports {

inline constexpr int kQuotationSlots = 10;
inline constexpr int kQuotedPrices = 4;

inline std::string slotSuffix(int slot) {
    return std::to_string(slot % 10);
}
inline std::string slotField(std::string_view stem, int slot) {
    return std::string(stem) + slotSuffix(slot);
}
inline std::string slotPriceField(int slot, int price) {
    return "PRECO" + slotSuffix(slot) + std::to_string(price);
}

}  // namespace exports

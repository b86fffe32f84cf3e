#pragma once
// The stock module's tables that the accounting export reads, in its data directory .\STK,
// and the aliases it opens them under. Their layouts belong to the stock module; the export
// relies only on the fields it names and on the orders of movim2.cdx (2: product code),
// movim1.cdx (1: sequence number) and tipmov.cdx (1: type code).
namespace accounting::stock {

inline constexpr const char* kProducts = ".\\stk\\cadpro.dbf";
inline constexpr const char* kProductsAlias = "CADPRO";

inline constexpr const char* kItems = ".\\stk\\movim2.dbf";
inline constexpr const char* kItemsIndex = ".\\stk\\movim2.cdx";
inline constexpr const char* kItemsAlias = "MV2";
inline constexpr int kItemsByProduct = 2;

inline constexpr const char* kHeaders = ".\\stk\\movim1.dbf";
inline constexpr const char* kHeadersIndex = ".\\stk\\movim1.cdx";
inline constexpr const char* kHeadersAlias = "MV1";

inline constexpr const char* kTypes = ".\\stk\\tipmov.dbf";
inline constexpr const char* kTypesIndex = ".\\stk\\tipmov.cdx";
inline constexpr const char* kTypesAlias = "TMV";

}  // namespace accounting::stock

#pragma once
// The rows of the product terms: read from the product list and completed from the
// margin list, and the texts of the grid's columns. Plain logic, Qt-free.
//
// The order limit in trading units is the order maximum divided by the trade unit, both read
// as 64-bit integers. A product whose trade unit is missing, not a number or zero has no such
// count: its limit is "-" and no division is made.

#include <functional>
#include <string>
#include <vector>

#include "CProductInfoData.h"
#include "tradeagent-api/RecordData.h"

// The price format of a pair ("%.3f"); the screen passes the master data's.
using PairPriceFormat = std::function<std::string(const std::string& currencyPair)>;

// The order limit text: maximum / unit as "%lld", or "-" when the unit reads as 0 or less.
std::string OrderLimitUnits(const std::string& maxQuantity, const std::string& tradeUnit);

// The rows of a util/GetAllProductList reply (the pairs INR/JPY, KRW/JPY and CNY/JPY left out),
// in reply order; empty without "allProductList". hasList tells whether the reply had one.
std::vector<CProductInfoData> ReadProductRows(const kxl::RecordData& reply,
                                              const PairPriceFormat& priceFormat, bool* hasList);

// Writes the margins of a market/GetFxEMarginProductMasterList reply into the rows: for each
// margin record, the first row of its pair takes "requiredMarginAmount(<group>)" and
// "exRequiredMarginAmount". False, and nothing written, unless the reply has both
// "marginGroupList" and "marginProductMasterList".
bool ApplyMarginRows(const kxl::RecordData& reply, const std::string& marginGroupId,
                     std::vector<CProductInfoData>& rows);

// The texts of grid columns 1 to 8 of a row (column 0 is the flag picture).
std::vector<std::string> ProductTermsCells(const CProductInfoData& row);

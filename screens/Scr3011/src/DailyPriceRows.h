#pragma once
// The rows of the daily prices from the pages of market/GetDailyBarDataList, and the texts of
// the grid's columns. Plain logic, Qt-free.
//
// A page's total line ("合計") and the pairs INR/JPY, KRW/JPY and CNY/JPY are never rows. Prices
// are kept with the pair's decimals; on the business date a price that reads as zero has not
// traded yet and shows "-", on an earlier day it is a real zero and shows as such.

#include <functional>
#include <string>
#include <vector>

#include "KXBizManager/records/CSoundInfo.h"
#include "tradeagent-api/RecordData.h"

// The price format of a pair ("%.3f"); the screen passes the master data's.
using DailyPriceFormat = std::function<std::string(const std::string& currencyPair)>;

// Appends the rows of one reply page (its "dailyBarDataList") to rows, in page order.
void AppendDailyBarRows(const kxl::RecordData& page, const DailyPriceFormat& priceFormat,
                        std::vector<CMarketInfoData>& rows);

// A swap point cut (not rounded) to two decimals: "1.23456" gives "1.23", "-0.5" stays.
std::string CutSwapPoint(const std::string& swap);

// The texts of the grid's ten columns (column 1, the flag picture, is empty); businessDate is
// "YYYY/MM/DD".
std::vector<std::string> DailyPriceCells(const CMarketInfoData& row,
                                         const std::string& businessDate);

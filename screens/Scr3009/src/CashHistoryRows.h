#pragma once
// The cash in/out history's rows and totals from the pages of asset/GetCashBalanceInfoList, the
// movement types its request names, and the texts of its grids. Plain logic, Qt-free.
//
// Amounts are yen, kept and summed as 64-bit integers: a reply's decimal text is rounded half
// away from zero to a whole yen once, when it is read, and no sum goes through a double, so
// totals stay exact whatever their size (a sum that would pass the 64-bit range stops at it).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CNyuSyutsuKINHistoryInfo.h"
#include "tradeagent-api/RecordData.h"

struct CashHistoryTotals {
    int64_t deposit = 0;
    int64_t withdrawal = 0;  // positive: withdrawals come as negative amounts
    int64_t Difference() const;
};

// The whole yen of an amount text (leading blanks, a sign, digits, a decimal part), rounded
// half away from zero; anything that is no number reads as 0, and a value past the 64-bit range
// stops at its end.
int64_t CashAmountYen(std::string_view text);

// The amount as stored: a text with a "." becomes its rounded whole yen, any other stays.
std::string CashAmountText(const std::string& text);

// The partner type sent with a movement type: "5" for "4", "7" for "6", "21" for "20", else
// empty.
std::string CashflowPartnerType(const std::string& type);

// Appends a page's movements of the side (empty: both) to rows and totals, in page order.
void AppendCashRows(const kxl::RecordData& page, const std::string& sideFilter,
                    std::vector<CNyuSyutsuKINHistoryInfo>& rows, CashHistoryTotals& totals);

// The text of a movement type code (the code table's "摘要"); "-" without one. The text must
// outlive the call (the caller keeps it, e.g. in a table of the codes seen).
using CashflowTypeText = std::function<const std::string&(const std::string& code)>;

// The texts of the list's first five columns (the sixth is never written), written over
// `cells` (a buffer kept from row to row keeps its storage).
void CashHistoryCells(const CNyuSyutsuKINHistoryInfo& row, const CashflowTypeText& typeText,
                      std::vector<std::string>& cells);

// "%lld" of a total.
std::string CashTotalText(int64_t total);

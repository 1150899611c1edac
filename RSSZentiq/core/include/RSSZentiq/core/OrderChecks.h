#pragma once
// The checks an order block passes before it leaves the add-in: the single-leg order, the three
// composite orders, the change block, and the helpers they share.
//
// Rules
// - A check never stops at its first fault: it collects one complaint line per fault, each
//   ending in "\n", in the order of its steps; only the chains named below stop at their first
//   complaint. An empty text means the order may be sent. The caller shows all lines in one
//   message box and sends nothing.
// - Complaint texts are messages of the message table (CMasterManager::GetErrorMessage); a code
//   the table lacks leaves only its label or line end.
// - A code field filled from an argument through the code table is judged by the code rule:
//   empty with an argument text given (the table did not know it) is 9998, empty without one is
//   7001, each with the item's label.
// - A symbol without a usable master record makes the range, decimal and maximum-amount checks
//   pass silently; only the symbol check reports it.
// - A typed symbol or amount that its field cannot hold whole (a symbol of more than 7 bytes, an
//   amount of more than 15) is refused with 9998 "商品" or "数量": the block's cut text could
//   name another product or amount. A refused symbol counts as one without a master record.
// - The leg index (0..7) says which leg of which order a helper judges and labels the complaint:
//   0 the single order; 1 and 2 If and Done of an If-Done; 3 and 4 OCO1 and OCO2 of an OCO;
//   5, 6 and 7 If, OCO1 and OCO2 of an If-Done-OCO.
// No state; the master data is read only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <string>
#include <string_view>

#include "KXBizManager/addin/AddinChannelLayout.h"

namespace rss {

class CMasterManager;

// The label of an item for a leg index ("If注文の価格" for index 1 and "価格"); withColon adds
// ":". Empty for an index outside 0..7.
std::string LegLabel(int32_t leg, std::string_view item, bool withColon = false);

bool IsDigitsOnly(std::string_view text);     // true for an empty text
bool IsDigitsOrPoint(std::string_view text);  // true for an empty text
// The value of the leading number of a text ("150.1abc" is 150.1, letters 0), leading blanks
// skipped.
double PriceValue(std::string_view text);
// The value of the leading decimal digits ("12ab" is 12), leading blanks skipped; 0 without any.
int64_t AmountValue(std::string_view text);

std::string CheckSymbol(const CMasterManager& master, std::string_view symbol, bool allowEmpty);
std::string CheckRequired(const CMasterManager& master, int32_t leg, std::string_view item,
                          std::string_view value);
std::string CheckPriceRange(const CMasterManager& master, int32_t leg, std::string_view item,
                            std::string_view symbol, double price);
// The range check of the price that belongs to the leg: indexes 0, 1, 3 and 5 judge the first,
// 2, 4 and 6 the second, 7 the third.
std::string CheckLegPriceRange(const CMasterManager& master, int32_t leg, std::string_view item,
                               std::string_view symbol, double first, double second, double third);
// Decimals and length of a price ("価格", "トリガ価格": 5004, and 7003 from 9 characters) or a
// trail width ("トレール値幅": 5015); decimals beyond the symbol's that are all zeros are
// judged without them. Any other item: no complaint.
std::string CheckPriceDigits(const CMasterManager& master, int32_t leg, std::string_view item,
                             std::string_view symbol, std::string_view value);
std::string CheckAmountRange(const CMasterManager& master, std::string_view item, int64_t amount);
std::string CheckMaxOrderAmount(const CMasterManager& master, std::string_view symbol,
                                std::string_view item, int64_t amount);
// An expiry of type "3": date and time both given, the date 8 characters and a calendar date,
// the time HHMM with hours below 25 and minutes below 60; the first fault found ends the check.
// Other types: no complaint. Neither is compared with today.
std::string CheckExpiration(const CMasterManager& master, std::string_view code,
                            std::string_view date, std::string_view time,
                            std::string_view dateTimeText);

// The argument texts as typed: code fields are judged by the code rule with them, the symbol and
// the amount by whether their fields hold them.
struct SingleOrderTexts {
    std::string_view symbol;
    std::string_view side;
    std::string_view openClose;
    std::string_view execCond;
    std::string_view trailOrder;
    std::string_view expirationType;
    std::string_view expirationDT;
    std::string_view orderAmt;
};
std::string CheckSingleOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                             const SingleOrderTexts& texts, bool autoNetting);

struct IfDoneTexts {
    std::string_view symbol;
    std::string_view ifSide;
    std::string_view ifExecCond;
    std::string_view ifExpiration;
    std::string_view ifExpirationDT;
    std::string_view doneSide;
    std::string_view doneExecCond;
    std::string_view doneExpiration;
    std::string_view doneExpirationDT;
    std::string_view orderAmt;
};
std::string CheckIfDoneOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                             const IfDoneTexts& texts);

struct OcoTexts {
    std::string_view symbol;
    std::string_view side;
    std::string_view openClose;
    std::string_view oco1ExecCond;
    std::string_view oco2ExecCond;
    std::string_view expiration;
    std::string_view expirationDT;
    std::string_view orderAmt;
};
std::string CheckOcoOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                          const OcoTexts& texts, bool autoNetting);

struct IfDoneOcoTexts {
    std::string_view symbol;
    std::string_view ifSide;
    std::string_view ifExecCond;
    std::string_view ifExpiration;
    std::string_view ifExpirationDT;
    std::string_view doneOcoSide;
    std::string_view oco1ExecCond;
    std::string_view oco2ExecCond;
    std::string_view doneOcoExpiration;
    std::string_view doneOcoExpirationDT;
    std::string_view orderAmt;
};
std::string CheckIfDoneOcoOrder(const CMasterManager& master, const tagRSS_ORDER_REQUEST& block,
                                const IfDoneOcoTexts& texts);

// The change block's price (codes "0" and "2") and amount (codes "1" and "2").
std::string CheckModifyOrder(const CMasterManager& master, const tagRSS_MODIFY_REQUEST& block,
                             std::string_view modification);

}  // namespace rss

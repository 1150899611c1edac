#pragma once
// The arithmetic of the quick-order rate panel and its position panel, apart from the windows so
// it can be tested and measured without them: the spread between bid and ask, the live valuation
// of open positions and the rules of a netting request.
//
// Prices are held as integers at the pair's price decimals. A fraction shorter than the pair's
// decimals is padded ("150.1" at 3 decimals is 150100, never 1501), and thousands separators are
// ignored. Money is signed 64-bit; products are formed in 128 bits and held at the 64-bit limits,
// so a large position never wraps round and flips the sign of a profit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "KXBizManager/records/CPositionData.h"

// A price text at `decimals` decimals as an integer; commas ignored, the fraction padded or cut
// to `decimals` digits. 0 for an empty text, "-" or a text without digits.
int64_t QuickPriceToScaled(std::string_view price, int32_t decimals);

// True when the price reads as a number other than 0 (commas ignored).
bool QuickPriceIsSet(std::string_view price);

// The spread in pips of the last decimal: ask - bid at the pair's decimals, "%lld". "-" when
// either price is empty or "-", or the pair has no master record (master null).
std::string QuickSpreadText(const tagMASTER_INFO* master, std::string_view bid,
                            std::string_view ask);

// The P/L of a position in its quote currency at a price of its pair:
// (price - execution price) x lots x trade unit / 10^decimals for a buy, the other way round
// for a sell, truncated toward zero, held within 64 bits.
int64_t QuickPositionPl(int64_t priceScaled, int64_t executionScaled, int32_t lots,
                        int64_t tradeUnit, int32_t decimals, bool buy);

// Netting: whether the confirmation screen must be shown whatever the user's setting, from the
// number of buy and sell positions and the closable totals of each side.
bool NettingNeedsConfirmation(std::size_t buyCount, std::size_t sellCount, int32_t buyTotal,
                              int32_t sellTotal);

// Netting sent without the confirmation screen: the netting quantity of each unit, as the
// confirmation screen would fill it when the user takes its proposal. The side with one
// position keeps it open and nets against the other side's positions in their order, each
// netting min(its closable quantity, what is left of the open position); one position against
// one nets the smaller closable quantity. A unit that gets nothing keeps an empty quantity.
// Returns the total netted lots (0: nothing to net).
int32_t FillDirectNettingQuantities(CPositionNetting::UnitList& buyUnits,
                                    CPositionNetting::UnitList& sellUnits);

// One buy against one sell keeps one of them open: NettingBuyStaysOpen (PositionSettlement.h).

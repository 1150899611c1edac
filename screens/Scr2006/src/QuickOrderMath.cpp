/*
 * Reads price texts as scaled integers and works out the spread, a position's profit or loss and
 * the lots of a netting request. Price texts are converted through QuickPriceToScaled, so commas
 * and short fractions are read the same way throughout. No state is kept between calls;
 * FillDirectNettingQuantities writes its result into the units it is given.
 */
#include "QuickOrderMath.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "KXBizManager/positions/PositionValuation.h"

namespace {

std::string WithoutCommas(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (char c : text) {
        if (c != ',')
            plain.push_back(c);
    }
    return plain;
}

// The cast alone would keep just the low 64 bits: 2^63 would come out as the most negative value,
// and a huge profit would read as a loss.
int64_t Saturate(__int128 value) {
    if (value > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (value < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace

int64_t QuickPriceToScaled(std::string_view price, int32_t decimals) {
    if (price.find(',') == std::string_view::npos)
        return ScaledRate(price, decimals);
    // The stripped copy lives until ScaledRate returns, so the view of it stays valid for the
    // call.
    return ScaledRate(WithoutCommas(price), decimals);
}

bool QuickPriceIsSet(std::string_view price) {
    // Nine decimals reach every price the gateway quotes.
    return QuickPriceToScaled(price, 9) != 0;
}

std::string QuickSpreadText(const tagMASTER_INFO* master, std::string_view bid,
                            std::string_view ask) {
    // A missing side would scale to 0, and a bid of "-" against an ask of 150.105 would then show
    // 150105 as the spread. With a bid of 150.102 at 3 decimals the result is 150105 - 150102 = 3.
    const auto missing = [](std::string_view text) { return text.empty() || text == "-"; };
    if (master == nullptr || missing(bid) || missing(ask))
        return "-";
    const int32_t d = master->priceDecimals;
    const int64_t spread = QuickPriceToScaled(ask, d) - QuickPriceToScaled(bid, d);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, spread);
    return text;
}

// Both prices must be scaled with the decimals passed here. A buy at 150.100 valued at 150.120,
// with 3 lots of 10000 at 3 decimals, gives 20 x 3 x 10000 / 1000 = 600; a sell gives -600.
int64_t QuickPositionPl(int64_t priceScaled, int64_t executionScaled, int32_t lots,
                        int64_t tradeUnit, int32_t decimals, bool buy) {
    const int64_t scale = PowerOfTen(decimals);
    if (scale == 0)
        return 0;
    // The common case in 64 bits (a price notice values every position): the same quotient,
    // truncated toward zero, whenever no step overflows.
    int64_t move64 = 0, amount64 = 0, quote64 = 0;
    // The chain stops at the first step that overflows. A unit above 2^40 also goes to the wide
    // path, because the cap is applied there.
    if (!__builtin_sub_overflow(buy ? priceScaled : executionScaled,
                                buy ? executionScaled : priceScaled, &move64) &&
        !__builtin_mul_overflow(move64, static_cast<int64_t>(lots), &amount64) &&
        tradeUnit <= (int64_t{1} << 40) && !__builtin_mul_overflow(amount64, tradeUnit, &quote64))
        return quote64 / scale;
    const __int128 move = buy ? static_cast<__int128>(priceScaled) - executionScaled
                              : static_cast<__int128>(executionScaled) - priceScaled;
    // |move| < 2^64, lots < 2^31 and unit < 2^63 could pass 128 bits only with absurd inputs;
    // the unit is held to 2^40 (far above any real trade unit) so the product always fits.
    const __int128 unit = std::min<int64_t>(tradeUnit, int64_t{1} << 40);
    const __int128 quote = move * lots * unit / scale;
    return Saturate(quote);
}

bool NettingNeedsConfirmation(std::size_t buyCount, std::size_t sellCount, int32_t buyTotal,
                              int32_t sellTotal) {
    if (buyTotal == 0 || sellTotal == 0)
        return true;
    // One position against several is confirmed when it cannot take them all: a buy of 5 against
    // sells of 3 and 4 asks, a buy of 10 does not. The next test is the mirror case and also
    // covers several against several.
    if (buyCount == 1 && sellCount > 1 && buyTotal < sellTotal)
        return true;
    if (buyCount >= 2 && (sellCount >= 2 || (sellCount == 1 && sellTotal < buyTotal)))
        return true;
    return false;
}

int32_t FillDirectNettingQuantities(CPositionNetting::UnitList& buyUnits,
                                    CPositionNetting::UnitList& sellUnits) {
    // Old quantities are cleared before the early return, so a unit passed over below never keeps
    // one from an earlier fill.
    for (auto* units : {&buyUnits, &sellUnits}) {
        for (const auto& unit : *units) {
            if (unit)
                unit->unitText.clear();
        }
    }
    if (buyUnits.empty() || sellUnits.empty() || !buyUnits.front() || !sellUnits.front())
        return 0;
    // The side with one position stays open; with one on each side the larger one does.
    CPositionNettingUnit* open = nullptr;
    CPositionNetting::UnitList* closing = nullptr;
    if (buyUnits.size() == 1 && sellUnits.size() == 1) {
        const bool buyOpen = NettingBuyStaysOpen(buyUnits.front()->possibleOrderAmount,
                                                 sellUnits.front()->possibleOrderAmount);
        open = buyOpen ? buyUnits.front().get() : sellUnits.front().get();
        closing = buyOpen ? &sellUnits : &buyUnits;
    } else if (buyUnits.size() == 1) {
        open = buyUnits.front().get();
        closing = &sellUnits;
    } else {
        open = sellUnits.front().get();
        closing = &buyUnits;
    }
    int32_t left = std::max(0, open->possibleOrderAmount);
    int32_t netted = 0;
    // With 5 lots open and closing units of 3, 0 and 4, the units get 3, nothing and 2, and the
    // total is 5.
    for (const auto& unit : *closing) {
        if (!unit || left <= 0)
            continue;
        const int32_t take = std::min(std::max(0, unit->possibleOrderAmount), left);
        if (take <= 0)
            continue;
        unit->unitText = std::to_string(take);
        left -= take;
        netted += take;
    }
    return netted;
}

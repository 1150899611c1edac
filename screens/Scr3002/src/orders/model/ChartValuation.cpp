// Valuing the chart's position records at live prices.

#include "Scr3002/orders/ChartValuation.h"

#include <cstdlib>

#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXBizManager/records/CPositionData.h"
#include "Scr3002/orders/ChartOrders.h"

namespace scr3002 {
namespace {

// Writes the current profit or loss into each position record when a price for the valuation pair
// arrives. Apply is the entry point: it turns bid and ask into integer price steps, walks the
// slots prepared by SlotsFor and, where a conversion is set, converts each result. SlotsFor caches
// a flat list of the usable records so that a price tick does not go through the marks again. A
// price for the conversion pair renews only the rate text, which the next valuation then uses.
double ReadDouble(std::string_view text) {
    return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace

// With the valuation pair empty, Apply values nothing, because it turns away an empty pair. The
// slot cache is left alone, since SlotsFor checks its own validity.
void ChartValuation::Clear() {
    m_strHyokaCode1.clear();
    m_strHyokaCode2.clear();
    m_strHyokaRate.clear();
    m_dHyokaRate = 0.0;
}

// "USD" makes the conversion pair "USD/JPY". An empty currency leaves the pair empty, which
// switches conversion off in Apply.
void ChartValuation::SetConversion(const std::string& quoteCurrency, const std::string& rateText,
                                   double rate) {
    m_strHyokaCode2 = quoteCurrency.empty() ? std::string() : quoteCurrency + "/JPY";
    m_strHyokaRate = rateText;
    m_dHyokaRate = rate;
}

// The slots hold raw pointers to the records and copies of their prices and quantities, so a
// change to the marks must also change their revision, or old slots are reused. Revision 0 is
// never treated as cached and rebuilds the list on each call.
const std::vector<ChartValuation::Slot>& ChartValuation::SlotsFor(const CPositionArray& marks,
                                                                  const tagMASTER_INFO& master) {
    if (marks.revision != 0 && &marks == m_pSlotsMarks && marks.revision == m_nSlotsRevision &&
        marks.items.size() == m_nSlotsMarkCount && master.priceDecimals == m_nSlotsDecimals &&
        master.tradeUnitValue == m_nSlotsTradeUnit)
        return m_slots;
    m_pSlotsMarks = &marks;
    m_nSlotsRevision = marks.revision;
    m_nSlotsMarkCount = marks.items.size();
    m_nSlotsDecimals = master.priceDecimals;
    m_nSlotsTradeUnit = master.tradeUnitValue;
    m_slots.clear();
    const int32_t decimals = master.priceDecimals;
    const int64_t scale = PowerOfTen(decimals);
    // With a trade unit that is a whole number of price steps (10,000 units at 3 decimals), the
    // division by 10^d is exact beforehand, and a value whose product fits in 64 bits needs no
    // 128-bit arithmetic: the same truncated value, a few instructions instead of a 128-bit
    // division per record. Others go the general way.
    const int64_t unitsPerStep =
        scale > 0 && master.tradeUnitValue % scale == 0 ? master.tradeUnitValue / scale : 0;
    for (const auto& item : marks.items) {
        if (item == nullptr || item->m_nKind != CPositionInfo::kPosition)
            continue;
        for (const auto& record : item->m_arrContractInfo) {
            // Side "3" is a buy and "1" a sell; records with another side get no slot, so Apply
            // leaves their value alone.
            const std::string& side = record->m_strBuySell;
            const bool buy = side.size() == 1 && side[0] == '3';
            const bool sell = side.size() == 1 && side[0] == '1';
            if (!buy && !sell)
                continue;
            // The line price is the same digits read exactly with two more places, so it gives
            // the execution price without reading the text.
            const int64_t execution =
                record->m_lExecPrice != 0 && decimals <= 7
                    ? record->m_lExecPrice / 100
                    : IntegerPrice(record->m_strExecPriceText, decimals).value_or(0);
            int64_t units = 0;
            // Profit per price step: a trade unit of 10,000 at 3 decimals gives 10 per step, so 2
            // lots give 20. Zero tells Apply to take the general calculation, both after an
            // overflow and when the trade unit is not a whole number of steps.
            if (__builtin_mul_overflow(unitsPerStep, int64_t{record->m_nQuantity}, &units))
                units = 0;
            m_slots.push_back({record.get(), execution, units, record->m_nQuantity, buy});
        }
    }
    return m_slots;
}

// Returns how many records received a value; a price for the conversion pair gives 0 even when it
// renews the rate text.
int32_t ChartValuation::Apply(CPositionArray& marks, const std::string& pair, std::string_view bid,
                              std::string_view ask, std::string_view referenceRate,
                              const tagMASTER_INFO* master,
                              const tagMASTER_INFO* conversionMaster) {
    if (master == nullptr || pair.empty())
        return 0;
    const int32_t decimals = master->priceDecimals;
    // An unreadable price becomes 0, which the loop below treats as no price for that side.
    const int64_t bidPrice = IntegerPrice(bid, decimals).value_or(0);
    const int64_t askPrice = IntegerPrice(ask, decimals).value_or(0);
    const double reference = ReadDouble(referenceRate);

    if (pair == m_strHyokaCode1) {
        // A missing or zero reference keeps the last usable rate.
        if (reference != 0.0)
            m_dHyokaRate = reference;
        const bool convert = !m_strHyokaCode2.empty() && conversionMaster != nullptr;
        // One object serves the whole loop: the rate text is set once and only the profit changes
        // per record.
        CPositionData converted;
        converted.conversionPriceToBaseCurrency = m_strHyokaRate;
        const int64_t scale = PowerOfTen(decimals);
        int32_t valued = 0;
        for (const Slot& slot : SlotsFor(marks, *master)) {
            // Buys are valued at the bid and sells at the ask. When that side has no price, the
            // record keeps its earlier value.
            const int64_t price = slot.buy ? bidPrice : askPrice;
            if (price == 0)
                continue;
            int64_t move = 0;
            int64_t value = 0;
            // The quick path multiplies the price move by the slot's units: a buy at 150100 with
            // the bid at 150250 moves 150 steps, and 20 units make 3000. If there are no units, or
            // a step overflows, PositionProfitAt computes the value instead.
            if (slot.units == 0 ||
                (slot.buy ? __builtin_sub_overflow(price, slot.execution, &move)
                          : __builtin_sub_overflow(slot.execution, price, &move)) ||
                __builtin_mul_overflow(move, slot.units, &value))
                value = PositionProfitAt(price, slot.execution, slot.lots, master->tradeUnitValue,
                                         scale, slot.buy);
            if (convert) {
                converted.baseSpotPl = value;
                value = CalcKessaiTsukaHyokaSonekiKIN_Imp(&converted, conversionMaster);
            }
            slot.record->m_llHyokaSoneki = value;
            ++valued;
        }
        return valued;
    }
    if (!m_strHyokaCode2.empty() && pair == m_strHyokaCode2) {
        // A conversion-pair price: only the rate text follows; values change with the next price
        // of the valuation pair.
        bool anyPosition = false;
        for (const auto& item : marks.items)
            anyPosition =
                anyPosition || (item != nullptr && item->m_nKind == CPositionInfo::kPosition &&
                                !item->m_arrContractInfo.empty());
        // The text is replaced only when there is a position to value, a rate is already known and
        // the new rate differs as a number. "150.10" after "150.1" changes nothing.
        if (!anyPosition || m_dHyokaRate == 0.0 || reference == 0.0 ||
            referenceRate == m_strHyokaRate || ReadDouble(m_strHyokaRate) == reference)
            return 0;
        m_strHyokaRate = std::string(referenceRate);
    }
    return 0;
}

}  // namespace scr3002

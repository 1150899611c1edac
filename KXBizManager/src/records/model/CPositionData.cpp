/*
 * Resets and copies positions, summaries and nettings. Most of these methods assign a whole object
 * and first set aside the few members that must survive, so a new member is reset or copied unless
 * it is saved too.
 */
#include "KXBizManager/records/CPositionData.h"

#include <utility>

void CPositionData::Clear() {
    const int32_t keptDecimals = conversionPriceDecimalToBaseCurrency;
    std::string keptSpare = std::move(positionSpareText);
    *this = CPositionData();
    conversionPriceDecimalToBaseCurrency = keptDecimals;
    positionSpareText = std::move(keptSpare);
}

// The target keeps its own spare text, but unlike Clear this takes the conversion decimals from
// the source.
void CPositionData::DataCopy(const CPositionData& source) {
    if (&source == this) {
        return;
    }
    std::string keptSpare = std::move(positionSpareText);
    *this = source;
    positionSpareText = std::move(keptSpare);
}

void CPositionSumData::Clear() {
    const int32_t keptDecimals = conversionPriceDecimalToBaseCurrency;
    *this = CPositionSumData();
    conversionPriceDecimalToBaseCurrency = keptDecimals;
}

void CPositionSumData::DataCopy(const CPositionSumData& source) {
    if (&source == this) {
        return;
    }
    // The assignment would replace these lists with pointers to the source's positions, so the
    // target's own are moved out and put back.
    auto keptBuy = std::move(buyPositions);
    auto keptSell = std::move(sellPositions);
    *this = source;
    buyPositions = std::move(keptBuy);
    sellPositions = std::move(keptSell);
}

void PositionSet::Clear() {
    // The summaries' lists point at the positions: they go first.
    sumMap.clear();
    sums.clear();
    positions.clear();
}

const CPositionSumData* PositionSet::FindSum(const std::string& currencyPair) const {
    // Uses find because indexing the map would insert an entry for an unknown pair.
    const auto found = sumMap.find(currencyPair);
    return found == sumMap.end() ? nullptr : found->second;
}

void CPositionNetting::ClearItem() {
    for (std::string* text : {&nettingText, &nettingText1, &nettingText2, &nettingText3,
                              &nettingText4, &nettingText5, &nettingText6, &nettingText7}) {
        text->clear();
    }
    buyNettingTotal = 0;
    sellNettingTotal = 0;
    buyUnits.clear();
    sellUnits.clear();
}

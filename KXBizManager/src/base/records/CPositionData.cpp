/*
 * Resets and copies position records while some fields of the target survive, and frees the
 * records that the link lists own. Clear and DataCopy set the kept fields aside, assign the whole
 * record and put them back, so a field added to the record is covered without a change here.
 */
#include "KXBizManager/CPositionData.h"

#include <utility>

void CPositionData::Clear() {
    const int32_t keptDecimals = conversionPriceDecimalToBaseCurrency;
    std::string keptSpare = std::move(positionSpareText);
    *this = CPositionData();
    conversionPriceDecimalToBaseCurrency = keptDecimals;
    positionSpareText = std::move(keptSpare);
}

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
    // The target keeps its own buy and sell lists here, whereas Clear keeps only the decimals and
    // resets the lists too.
    auto keptBuy = std::move(buyPositions);
    auto keptSell = std::move(sellPositions);
    *this = source;
    buyPositions = std::move(keptBuy);
    sellPositions = std::move(keptSell);
}

void CLinkPositionInfo::ClearAll() {
    // The list owns its records, so a pointer to one held elsewhere dangles after this.
    for (CPositionData* position : positions) {
        delete position;
    }
    positions.clear();
}

void CLinkPositionSumInfo::ClearAll() {
    for (CPositionSumData* sum : positionSums) {
        delete sum;
    }
    positionSums.clear();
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

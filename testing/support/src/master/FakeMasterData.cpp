/*
 * Stands in for the program's master data: it registers itself as the lookup on construction and
 * puts the previous one back on destruction. Add stores a record and enters its address in indexes
 * by pair and by product, from which the Find methods answer; codes are kept apart in a map of
 * their own.
 */
#include "kxtest/FakeMasterData.h"

namespace kxtest {

FakeMasterData::FakeMasterData() : previous_(&MasterDataLookup()) {
    SetMasterDataLookup(this);
}

FakeMasterData::~FakeMasterData() {
    // A lookup registered after this one stays. Registering the built-in empty lookup again is
    // the same as registering none.
    if (&MasterDataLookup() == this) {
        SetMasterDataLookup(previous_);
    }
}

tagMASTER_INFO& FakeMasterData::Add(const std::string& pair, int32_t decimals, int32_t tradeUnit,
                                    const std::string& tradable, const std::string& showFlag) {
    // The indexes, user_ and the caller all keep this record's address, so records_ must be a
    // container that does not move its elements when it grows.
    tagMASTER_INFO& info = records_.emplace_back();
    // The pair "USDJPY" gets the product id "SPOT_USDJPY".
    info.productId = "SPOT_" + pair;
    info.currencyPair = pair;
    info.priceDecimals = decimals;
    info.tradeUnitValue = tradeUnit;
    info.tradeRuleTradeUnit = std::to_string(tradeUnit);
    info.tradeRuleCanProductTradeType = tradable;
    info.showFlag = showFlag;
    // Adding a pair again makes both lookups return the new record; the earlier one stays in
    // records_, and in user_ if it was put there.
    byPair_[pair] = &info;
    byProduct_[info.productId] = &info;
    // Decided once, from the argument: changing showFlag later through the returned reference does
    // not alter user_.
    if (showFlag == "02") {
        user_.push_back(&info);
    }
    return info;
}

void FakeMasterData::AddCode(const std::string& group, const std::string& code,
                             const std::string& text) {
    // The line break keeps group and code apart, so "A" with "BC" and "AB" with "C" do not share a
    // key.
    codes_[group + "\n" + code] = text;
}

const tagMASTER_INFO* FakeMasterData::FindCurrencyInfo(const std::string& pair) const {
    const auto it = byPair_.find(pair);
    return it == byPair_.end() ? nullptr : it->second;
}

const tagMASTER_INFO* FakeMasterData::FindProductInfo(const std::string& productId) const {
    const auto it = byProduct_.find(productId);
    return it == byProduct_.end() ? nullptr : it->second;
}

std::string FakeMasterData::CodeToStr(const std::string& group, const std::string& code) const {
    const auto it = codes_.find(group + "\n" + code);
    return it == codes_.end() ? "-" : it->second;
}

}  // namespace kxtest

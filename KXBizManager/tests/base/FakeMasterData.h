/*
 * Serves product and code lookups from memory and installs itself as the global lookup during its
 * lifetime. Add and AddCode fill the tables, and the overridden methods read them. Products are
 * stored once, and both maps and the user's list point to that single copy, so edits through the
 * reference from Add are visible to every lookup.
 */
#pragma once
// A small product master for tests, registered as the master data the plain helpers read for
// as long as it lives.

#include <deque>
#include <map>
#include <string>

#include "KXBizManager/MasterDataLookup.h"

namespace bizfake {

class FakeMasterData final : public IMasterDataLookup {
public:
    FakeMasterData() { SetMasterDataLookup(this); }
    // Clears the global lookup and does not restore an earlier one, so only one instance should
    // live at a time.
    ~FakeMasterData() override { SetMasterDataLookup(nullptr); }
    FakeMasterData(const FakeMasterData&) = delete;
    FakeMasterData& operator=(const FakeMasterData&) = delete;

    // Adds a product "SPOT_<pair>"; shown in the user's list when showFlag is "02".
    tagMASTER_INFO& Add(const std::string& pair, int32_t decimals, int32_t tradeUnit,
                        const std::string& tradable = "1", const std::string& showFlag = "02") {
        tagMASTER_INFO& info = records_.emplace_back();
        info.productId = "SPOT_" + pair;
        info.currencyPair = pair;
        info.priceDecimals = decimals;
        info.tradeUnitValue = tradeUnit;
        info.tradeRuleTradeUnit = std::to_string(tradeUnit);
        info.tradeRuleCanProductTradeType = tradable;
        info.showFlag = showFlag;
        // Adding the same pair again redirects both maps to the newer record, while the user's
        // list keeps both. Keys are fixed here: changing currencyPair later does not move the
        // entry.
        byPair_[pair] = &info;
        byProduct_[info.productId] = &info;
        if (showFlag == "02") {
            user_.push_back(&info);
        }
        return info;
    }
    void AddCode(const std::string& group, const std::string& code, const std::string& text) {
        // The newline keeps group and code apart; without it "ab" with "c" and "a" with "bc" would
        // share a key.
        codes_[group + "\n" + code] = text;
    }

    const tagMASTER_INFO* FindCurrencyInfo(const std::string& pair) const override {
        const auto it = byPair_.find(pair);
        return it == byPair_.end() ? nullptr : it->second;
    }
    const tagMASTER_INFO* FindProductInfo(const std::string& productId) const override {
        const auto it = byProduct_.find(productId);
        return it == byProduct_.end() ? nullptr : it->second;
    }
    std::string CodeToStr(const std::string& group, const std::string& code) const override {
        const auto it = codes_.find(group + "\n" + code);
        // An unknown code yields "-", not an empty string.
        return it == codes_.end() ? "-" : it->second;
    }
    const MasterInfoList& UserCurrencyList() const override { return user_; }

private:
    // A deque because adding at the end leaves existing elements in place; a vector could
    // reallocate and invalidate the stored pointers.
    std::deque<tagMASTER_INFO> records_;
    std::map<std::string, tagMASTER_INFO*> byPair_;
    std::map<std::string, tagMASTER_INFO*> byProduct_;
    std::map<std::string, std::string> codes_;
    MasterInfoList user_;
};

}  // namespace bizfake

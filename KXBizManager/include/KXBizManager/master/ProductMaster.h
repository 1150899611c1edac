#pragma once
// The product master of the master data manager: every product of the product-list reply, the
// tradable products and the user's shown products in display order.
//
// Records are owned here and live until Clear; the three lists and both maps hold pointers to
// them, and combo boxes keep those pointers as item data. So a product list received again
// updates the records of pairs already known in place (same pointer, same position) and only
// appends pairs that are new.
//
// Placement: pairs "INR/JPY", "KRW/JPY" and "CNY/JPY" are left out. A new "MXN/JPY" is placed
// directly after "TRY/JPY" (at the end when there is no "TRY/JPY"), but it is entered in the
// maps like every other record. UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/master/CodeInfoTable.h"
#include "KXBizManager/master/MasterInfo.h"

#pragma GCC visibility push(default)

// One element of the product-list reply, each field as its text ("-" when absent).
struct ProductListEntry {
    std::string productId;
    std::string currencyPair;
    std::string productName;
    std::string tradeRuleTradeUnit;
    std::string tickPrice;
    std::string tradeRuleOrderMaxQuantity;
    std::string tradeRulePriceLimit;
    std::string tradeRuleCanProductTradeType;
};

class ProductMaster {
public:
    ProductMaster();
    ~ProductMaster();
    ProductMaster(const ProductMaster&) = delete;
    ProductMaster& operator=(const ProductMaster&) = delete;

    // Adds (or updates in place) the products of one product-list reply, in reply order.
    void AddProductList(const std::vector<ProductListEntry>& entries);

    // Rebuilds the tradable list: every record whose tradeRuleCanProductTradeType is "1", in
    // master order.
    void MakeProductTradeList();

    // Rebuilds the user's list from the user's UserCurrency.ini. An empty path, a file that
    // cannot be opened or a "VER" below 4 (absent: 0) shows every product in master order;
    // otherwise "SHOWFLG" (pair -> "01" hidden, "02" shown, default "02") and "SHOWNUM"
    // (position n -> pair, n = 1 up to the number of master records) give the shown pairs in
    // display order; hidden, unknown and unlisted pairs stay out.
    void LoadUserCurrency(const std::string& userCurrencyIniPath);

    // Daily bars and the margin product master: store values in the pair's record, when known.
    void SetSwapPoint(std::string_view currencyPair, const std::string& swapPoint);
    void SetMarginAmounts(std::string_view currencyPair, const std::string& required,
                          const std::string& exRequired);

    tagMASTER_INFO* FindCurrencyInfo(std::string_view currencyPair) const;
    tagMASTER_INFO* FindProductInfo(std::string_view productId) const;
    // The first record of the master list whose productName is the text; null when none.
    tagMASTER_INFO* FindByName(std::string_view productName) const;

    MasterInfoList& AllCurrencyInfo() { return all_; }
    MasterInfoList& UserCurrencyInfo() { return user_; }
    MasterInfoList& TradeProductInfo() { return trade_; }
    const MasterInfoList& AllCurrencyInfo() const { return all_; }
    const MasterInfoList& UserCurrencyInfo() const { return user_; }
    const MasterInfoList& TradeProductInfo() const { return trade_; }

    // Deletes every record and empties the lists and maps.
    void Clear();

private:
    tagMASTER_INFO* Upsert(const ProductListEntry& entry, bool* created);

    std::vector<std::unique_ptr<tagMASTER_INFO>> owned_;
    MasterInfoList all_;
    MasterInfoList user_;
    MasterInfoList trade_;
    StringMap<tagMASTER_INFO*> byPair_;
    StringMap<tagMASTER_INFO*> byProductId_;
};

// "%.<priceDecimals>f" of the record, or "%.4f" when there is none.
std::string PriceFormatOf(const tagMASTER_INFO* info);

#pragma GCC visibility pop

/*
 * Owns the master record of each currency pair and keeps several views of them: all pairs in
 * display order, the tradable ones, the ones the user shows, and maps by pair and product id. The
 * views hold plain pointers into the owned records. AddProductList must run first;
 * MakeProductTradeList and LoadUserCurrency then derive their lists from it and need to run again
 * after it adds pairs. Clear ends the life of every record, so pointers handed out earlier must
 * not be used after it.
 */
#include "KXBizManager/master/ProductMaster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/IniFile.h"

namespace {

constexpr std::string_view kHeldBackPair = "MXN/JPY";
constexpr std::string_view kHeldBackAfter = "TRY/JPY";

// AddProductList drops these pairs before a record is made, so it never makes them findable by
// pair or id.
bool IsLeftOutPair(std::string_view pair) {
    return pair == "INR/JPY" || pair == "KRW/JPY" || pair == "CNY/JPY";
}

bool CanOpen(const std::string& path) {
    if (path.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

}  // namespace

ProductMaster::ProductMaster() = default;
ProductMaster::~ProductMaster() = default;

// Finds or creates the record for the entry's pair and overwrites its product data. User settings,
// swap points and margins are left alone, so a repeated product list does not lose them.
tagMASTER_INFO* ProductMaster::Upsert(const ProductListEntry& entry, bool* created) {
    tagMASTER_INFO* info = FindCurrencyInfo(entry.currencyPair);
    *created = info == nullptr;
    if (*created) {
        // Each record has its own heap allocation, so the pointers in the lists and maps stay good
        // while owned_ grows.
        owned_.push_back(std::make_unique<tagMASTER_INFO>());
        info = owned_.back().get();
        info->currencyPair = entry.currencyPair;
        byPair_.emplace(entry.currencyPair, info);
    } else if (info->productId != entry.productId) {
        auto old = byProductId_.find(info->productId);
        // The old id is removed only if it still leads to this record. When two pairs swap ids,
        // the first update has already pointed the other's id at itself, and erasing that would
        // lose it.
        if (old != byProductId_.end() && old->second == info)
            byProductId_.erase(old);
    }
    info->productId = entry.productId;
    info->productName = entry.productName;
    SetMasterTradeRules(*info, entry.tradeRuleTradeUnit, entry.tickPrice,
                        entry.tradeRuleOrderMaxQuantity, entry.tradeRulePriceLimit);
    info->tradeRuleCanProductTradeType = entry.tradeRuleCanProductTradeType;
    byProductId_.insert_or_assign(info->productId, info);
    return info;
}

void ProductMaster::AddProductList(const std::vector<ProductListEntry>& entries) {
    // The held-back pair waits until the loop ends, because the pair it must follow may come later
    // in the entries.
    tagMASTER_INFO* heldBack = nullptr;
    for (const ProductListEntry& entry : entries) {
        if (IsLeftOutPair(entry.currencyPair))
            continue;
        bool created = false;
        tagMASTER_INFO* info = Upsert(entry, &created);
        if (!created)
            continue;  // already in the list: updated where it stands
        if (info->currencyPair == kHeldBackPair)
            heldBack = info;
        else
            all_.push_back(info);
    }
    if (heldBack == nullptr)
        return;
    auto after = std::find_if(all_.begin(), all_.end(), [](const tagMASTER_INFO* info) {
        return info->currencyPair == kHeldBackAfter;
    });
    // USD/JPY, MXN/JPY, TRY/JPY, ZAR/JPY ends up as USD/JPY, TRY/JPY, MXN/JPY, ZAR/JPY. Without
    // TRY/JPY the held-back pair goes last.
    all_.insert(after == all_.end() ? all_.end() : after + 1, heldBack);
}

void ProductMaster::MakeProductTradeList() {
    trade_.clear();
    for (tagMASTER_INFO* info : all_)
        if (info->tradeRuleCanProductTradeType == "1")
            trade_.push_back(info);
}

// Rebuilds the user's list from the ini file, or shows every pair in master order when the file
// cannot be opened or its version is below 4.
void ProductMaster::LoadUserCurrency(const std::string& userCurrencyIniPath) {
    user_.clear();
    for (tagMASTER_INFO* info : all_) {
        info->showFlag.clear();
        info->showNum.clear();
    }
    platform::IniFile ini(userCurrencyIniPath);
    const bool useFile = CanOpen(userCurrencyIniPath) &&
                         std::atoi(ini.GetString("VERSION_INFO", "VER", "", 50).c_str()) >= 4;
    if (!useFile) {
        int32_t position = 0;
        for (tagMASTER_INFO* info : all_) {
            info->showFlag = "02";
            info->showNum = std::to_string(++position);
            user_.push_back(info);
        }
        return;
    }
    // All flags are read before any position, since the loop below takes only pairs flagged "02".
    // A pair the file does not mention counts as shown.
    for (tagMASTER_INFO* info : all_)
        info->showFlag = ini.GetString("SHOWFLG", info->currencyPair, "02");
    // Positions run up to the number of pairs, and a pair keeps the number it has in the file: if
    // 2 names a hidden pair, the list goes from "1" to "3". A shown pair without a position stays
    // out of the list.
    for (std::size_t n = 1; n <= all_.size(); ++n) {
        const std::string position = std::to_string(n);
        tagMASTER_INFO* info = FindCurrencyInfo(ini.GetString("SHOWNUM", position, ""));
        if (info == nullptr || info->showFlag != "02")
            continue;
        // A pair listed under two positions is shown once, at the first.
        if (!info->showNum.empty())
            continue;
        info->showNum = position;
        user_.push_back(info);
    }
}

void ProductMaster::SetSwapPoint(std::string_view currencyPair, const std::string& swapPoint) {
    // Pairs without a record are ignored, so swap points that arrive before the product list are
    // lost; the same goes for margins.
    if (tagMASTER_INFO* info = FindCurrencyInfo(currencyPair))
        info->swapPoint = swapPoint;
}

void ProductMaster::SetMarginAmounts(std::string_view currencyPair, const std::string& required,
                                     const std::string& exRequired) {
    if (tagMASTER_INFO* info = FindCurrencyInfo(currencyPair)) {
        info->requiredMarginAmount = required;
        info->exRequiredMarginAmount = exRequired;
    }
}

tagMASTER_INFO* ProductMaster::FindCurrencyInfo(std::string_view currencyPair) const {
    auto found = byPair_.find(currencyPair);
    return found == byPair_.end() ? nullptr : found->second;
}

tagMASTER_INFO* ProductMaster::FindProductInfo(std::string_view productId) const {
    auto found = byProductId_.find(productId);
    return found == byProductId_.end() ? nullptr : found->second;
}

tagMASTER_INFO* ProductMaster::FindByName(std::string_view productName) const {
    // A linear search in display order; if two products share a name, the first one is returned.
    for (tagMASTER_INFO* info : all_)
        if (info->productName == productName)
            return info;
    return nullptr;
}

void ProductMaster::Clear() {
    all_.clear();
    user_.clear();
    trade_.clear();
    byPair_.clear();
    byProductId_.clear();
    owned_.clear();
}

std::string PriceFormatOf(const tagMASTER_INFO* info) {
    // Builds a printf format from the pair's decimals: 3 gives "%.3f". With no record, four
    // decimals are used.
    return info ? "%." + std::to_string(info->priceDecimals) + "f" : std::string("%.4f");
}

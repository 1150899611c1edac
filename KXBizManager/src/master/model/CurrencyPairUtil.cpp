/*
 * Answers whether a currency pair may be traded and shown, and picks the pair an order starts
 * with. Each answer is read from the registered master data at the time of the call, so nothing is
 * cached here. A pair missing from the master data counts as neither tradable nor shown.
 */
#include "KXBizManager/master/CurrencyPairUtil.h"

#include "KXBizManager/master/MasterDataLookup.h"

const std::string CurrencyPairUtil::HIDE_FLAG = "01";
const std::string CurrencyPairUtil::SHOW_FLAG = "02";
const std::string CurrencyPairUtil::TRADABLE = "1";

bool CurrencyPairUtil::IsNullOrEmpty(const std::string& text) {
    // "-" counts as empty because it is the text a code lookup gives for an unknown code.
    return text.empty() || text == "-";
}

bool CurrencyPairUtil::IsTradeProduct(const std::string& currencyPair) {
    if (currencyPair.empty()) {
        return false;
    }
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(currencyPair);
    return info != nullptr && info->tradeRuleCanProductTradeType == TRADABLE;
}

bool CurrencyPairUtil::IsShowTradeProduct(const std::string& currencyPair) {
    if (!IsTradeProduct(currencyPair)) {
        return false;
    }
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(currencyPair);
    return info != nullptr && info->showFlag == SHOW_FLAG;
}

std::string CurrencyPairUtil::GetDefaultCurrencyPair() {
    const MasterInfoList& user = MasterDataLookup().UserCurrencyList();
    if (user.empty() || user.front() == nullptr) {
        return std::string();
    }
    return user.front()->currencyPair;
}

int CurrencyPairUtil::GetCount(const MasterInfoList& list, const std::string& flag) {
    int count = 0;
    for (const tagMASTER_INFO* info : list) {
        if (info != nullptr && info->showFlag == flag) {
            ++count;
        }
    }
    return count;
}

// The first source that passes wins. A pair from an external call need only be tradable, even if
// hidden; those from the settings and the layout must be shown too. The default is the first pair
// of the user's list, or empty when there is none.
std::string OrderProductInitializer::GetProduct() const {
    if (CurrencyPairUtil::IsTradeProduct(fromExternalCall)) {
        return fromExternalCall;
    }
    if (CurrencyPairUtil::IsShowTradeProduct(fromOrderSetting)) {
        return fromOrderSetting;
    }
    if (CurrencyPairUtil::IsShowTradeProduct(fromLayout)) {
        return fromLayout;
    }
    return CurrencyPairUtil::GetDefaultCurrencyPair();
}

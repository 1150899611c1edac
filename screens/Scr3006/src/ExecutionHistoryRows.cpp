/*
 * Reads a reply entry into a record of display texts, then turns that record into the texts of one
 * grid row. ReadExecution settles what depends on the currency pair: the quantity, the price
 * decimals and the rate into yen. ExecutionRowTexts works from the record and the master data's
 * code groups, replacing codes by names and choosing between a value and "-". Neither keeps state
 * between calls.
 */
#include "ExecutionHistoryRows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace executionhistory {

namespace {

// An unknown pair gives a null info, so the format falls back to kUnknownProductDecimals.
std::string PriceFormatOf(const std::string& pair) {
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(pair);
    return MakePriceFormat(info != nullptr ? info->priceDecimals : kUnknownProductDecimals);
}

// The text read as a number the way the list reads its values (leading number, else 0).
double NumberOf(const std::string& text) {
    // strtod yields 0 when no number leads the text, so "-" counts as zero just like "0.000".
    return std::strtod(text.c_str(), nullptr);
}

// A field the entry lacks reads as "-", which every number column shows as it stands.
std::string Field(const kxl::RecordData& entry, const char* name) {
    return GetStringValue(entry, name, false);
}

}  // namespace

CYakuJyoHistoryInfo ReadExecution(const kxl::RecordData& entry) {
    CYakuJyoHistoryInfo r;
    r.executionDatetime = GetDateTimeString(Field(entry, "executionDatetime"));
    r.cExecutionId = Field(entry, "cExecutionId");
    r.cExecutionIdSubNo = Field(entry, "cExecutionIdSubNo");
    r.currencyPair = Field(entry, "currencyPair");
    r.buySellType = Field(entry, "buySellType");
    r.isCloseOrder = Field(entry, "isCloseOrder");
    // The pair has to be read before this, since the quantity is calculated for that pair.
    r.executionAmount = CalcOrderQty(r.currencyPair, Field(entry, "executionAmount"));
    // Type "5" replaces the order type by a finished text, which ExecutionRowTexts recognises and
    // does not look up as a code.
    r.orderType = Field(entry, "specialExecutionType") == "5" ? std::string(kPositionTidyText)
                                                              : Field(entry, "orderType");
    const std::string format = PriceFormatOf(r.currencyPair);
    r.executionPrice = GetRateFormatData(format, Field(entry, "executionPrice"));
    r.contractPrice = GetRateFormatData(format, Field(entry, "contractPrice"));
    // "EUR/USD" gives the quote "USD", whose rate takes the decimals of "USD/JPY". The length test
    // keeps size() - 3 from wrapping round on a missing pair, which reads "-".
    if (r.currencyPair.size() >= 3) {
        const std::string quote = r.currencyPair.substr(r.currencyPair.size() - 3);
        if (quote != "JPY") {
            r.quoteCurrency = quote;
            r.plConversionPrice =
                GetRateFormatData(PriceFormatOf(quote + "/JPY"), Field(entry, "plConversionPrice"));
        }
    }
    r.baseSettlePl = Field(entry, "baseSettlePl");
    // A fraction is rounded to whole units, "1234.56" to "1235"; a text without a point, such as
    // "-", stays as it is.
    if (r.baseSettlePl.find('.') != std::string::npos) {
        char rounded[64];
        std::snprintf(rounded, sizeof rounded, "%.0f", NumberOf(r.baseSettlePl));
        r.baseSettlePl = rounded;
    }
    r.baseSwapPl = Field(entry, "baseSwapPl");
    r.commissionAmount = Field(entry, "commissionAmount");
    return r;
}

std::array<std::string, kColumns> ExecutionRowTexts(const CYakuJyoHistoryInfo& r) {
    const IMasterDataLookup& codes = MasterDataLookup();
    const auto dashIfZero = [](const std::string& text) {
        return NumberOf(text) == 0 ? std::string("-") : text;
    };
    const auto dashIfEmpty = [](const std::string& text) {
        return text.empty() ? std::string("-") : text;
    };
    // A new execution has no settlement profit: its zero shows as "-"; a settlement's zero is a
    // real result and shows as "0".
    const bool newExecution = r.isCloseOrder == "0";
    const auto profit = [&](const std::string& text) {
        return newExecution && NumberOf(text) == 0 ? std::string("-") : text;
    };
    std::array<std::string, kColumns> row;
    row[kColExecutionId] = r.cExecutionId;
    row[kColDatetime] = r.executionDatetime;
    row[kColPair] = r.currencyPair;
    row[kColSide] = codes.CodeToStr("売買", r.buySellType);
    row[kColNewSettle] = codes.CodeToStr("新規決済", r.isCloseOrder);
    row[kColAmount] = dashIfEmpty(r.executionAmount);
    row[kColCondition] =
        r.orderType == kPositionTidyText ? r.orderType : codes.CodeToStr("執行条件", r.orderType);
    row[kColPrice] = dashIfZero(r.executionPrice);
    row[kColContractPrice] = dashIfZero(r.contractPrice);
    // Both parts are needed: "USD" with a missing or zero rate shows "-", and so does a yen pair,
    // which has no quote currency in the record.
    row[kColSettleCurrency] = r.quoteCurrency.empty() || NumberOf(r.plConversionPrice) == 0
                                  ? std::string("-")
                                  : r.quoteCurrency + "[" + r.plConversionPrice + "]";
    row[kColSettlePl] = profit(r.baseSettlePl);
    row[kColSwap] = profit(r.baseSwapPl);
    row[kColCommission] = dashIfEmpty(r.commissionAmount);
    return row;
}

}  // namespace executionhistory

#pragma once
// What the add-in row writers share: reading reply lists, price formats of the master data,
// and writing a reply head with a counted list behind it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"

namespace addinrows {

// The list field of a record, or null when it is missing or not a list.
inline const kxl::ListData* ListOf(const kxl::RecordData& record, const char* name) {
    const kxl::RefCountedPtr<kxl::FieldValue> field = record.getFieldValue(name);
    if (!field || field->getFieldType() != kxl::FIELD_LIST)
        return nullptr;
    return &field->asList();
}

// Calls fn with every record element of a list in order; null and non-record elements are
// skipped. The list stays alive while its message does.
template <class Fn>
void ForEachRecord(const kxl::ListData& list, Fn&& fn) {
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
        if (element && element->getFieldType() == kxl::FIELD_RECORD)
            fn(element->asRecord());
    }
}

// The price format of a pair or product: its decimals from the master data, "%.4f" without.
inline std::string PriceFormatOfPair(const std::string& currencyPair) {
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(currencyPair);
    return MakePriceFormat(info ? info->priceDecimals : kUnknownProductDecimals);
}
inline std::string PriceFormatOfProduct(const std::string& productId) {
    const tagMASTER_INFO* info = MasterDataLookup().FindProductInfo(productId);
    return MakePriceFormat(info ? info->priceDecimals : kUnknownProductDecimals);
}

// The integer part of a number text: the text before its first ".", or all of it.
inline std::string IntegerPart(std::string_view text) {
    return std::string(text.substr(0, text.find('.')));
}

// The text without one leading "-".
inline std::string WithoutMinus(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return std::string(text);
}

}  // namespace addinrows

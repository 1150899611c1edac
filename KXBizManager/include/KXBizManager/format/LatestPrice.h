#pragma once
// The latest prices of products: the "price/GetLatestPrice" request and the reading of its
// reply into latest-price records. Product ids are "SPOT_" followed by the currency pair;
// "SPOT_ALL" asks for every product.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>
#include <vector>

#include "KXCommonLib/prices/CPriceInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

// The request for one product's latest price, or every product's when productId is empty:
// "productIdList" holds one record with "productId".
kxl::RefCountedPtr<kxl::MappedMessage> MakeGetLatestPriceRequest(const std::string& productId);

// Sends that request through the sender (a CVodavoZeverWnd: asyncRequest with the sender as its
// own reply handler, no user object, the wait cursor on); the returned operation is released at
// once, which does not cancel the request. The reply arrives at the sender's onReply. A template
// so this plain library needs no link to the bridge; a null sender sends nothing.
template <class Sender>
void RequestGetLatestPrice(Sender* sender, const std::string& productId) {
    if (sender == nullptr) {
        return;
    }
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> message =
        MakeGetLatestPriceRequest(productId);
    sender->asyncRequest(message, sender, nullptr, true);
}

// Appends one record per element of the reply's "priceList" (null elements and elements that
// are not records skipped) to prices, which is not emptied first:
// - productId as read ("-" when missing); currencyPair the master record's pair of that product,
//   else the product id from its sixth character on;
// - the streaming, opening, high, low, settlement, trade prices and netChangePreviousDay
//   formatted with the product's decimals ("-" when missing or "-");
// - tradeVolum, bidLimit and askLimit as read; the other texts empty.
// The status is not looked at: the caller checks it first (ReplyStatus.h).
void ReplyProcessGetLatestPrice(kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply,
                                std::vector<CPriceInfo>& prices);

#pragma GCC visibility pop

/*
 * Builds the request for the latest prices and turns its reply into CPriceInfo records. Prices are
 * formatted with the decimals that the master data has for the product. A product that the master
 * data does not know still gets a record, with its currency pair cut from the product id and a
 * fixed number of decimals. A reply without a usable price list adds nothing.
 */
#include "KXBizManager/format/LatestPrice.h"

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/bridge/LatestPriceCover.h"
#include "platform/core/Text.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr const char* kPath = kLatestPricePath;

// The text from the character after the first `count` characters on (whole characters).
std::string FromCharacter(const std::string& text, int count) {
    std::size_t pos = 0;
    // Counts characters, not bytes, and stops at the end, so a text of count characters or fewer
    // gives an empty string.
    for (int i = 0; i < count && pos < text.size(); ++i) {
        pos = platform::NextUtf8CharPos(text, pos);
    }
    return pos < text.size() ? text.substr(pos) : std::string();
}

}  // namespace

kxl::RefCountedPtr<kxl::MappedMessage> MakeGetLatestPriceRequest(const std::string& productId) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    kxl::RefCountedPtr<kxl::MappedRecordData> product(new kxl::MappedRecordData());
    // An empty id asks for "SPOT_ALL" instead of a single product. Either way the id travels as a
    // record in a list of one element.
    product->setFieldValue("productId", productId.empty() ? std::string("SPOT_ALL") : productId);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("productIdList"));
    list->addElement(product.get());
    message->setFieldValue("productIdList", list);
    return message;
}

void ReplyProcessGetLatestPrice(kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply,
                                std::vector<CPriceInfo>& prices) {
    if (!reply) {
        return;
    }
    const kxl::RefCountedPtr<kxl::FieldValue> list = reply->getFieldValue("priceList");
    // The type is tested before asList, which is meant for list fields only; the same holds for
    // asRecord below.
    if (!list || list->getFieldType() != kxl::FIELD_LIST) {
        return;
    }
    const IMasterDataLookup& master = MasterDataLookup();
    const kxl::ListData& elements = list->asList();
    for (int32_t i = 0; i < elements.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = elements.getElement(i);
        // An element that is not a record is skipped, and the rest of the list is still read.
        if (!element || element->getFieldType() != kxl::FIELD_RECORD) {
            continue;
        }
        const kxl::RecordData& record = element->asRecord();
        CPriceInfo price;
        price.productId = GetStringValue(record, "productId");
        const tagMASTER_INFO* info = master.FindProductInfo(price.productId);
        // Without master data the first five characters are dropped, so "SPOT_USD/JPY" gives
        // "USD/JPY".
        price.currencyPair =
            info != nullptr ? info->currencyPair : FromCharacter(price.productId, 5);
        const int32_t decimals = info != nullptr ? info->priceDecimals : kUnknownProductDecimals;
        // Holds decimals and record by reference, so it is good only within this pass of the loop.
        const auto formatted = [&](const char* name) {
            return FormatRate(decimals, GetStringValue(record, name));
        };
        price.openingPrice = formatted("openingPrice");
        price.tradingSessionHighPrice = formatted("tradingSessionHighPrice");
        price.tradingSessionLowPrice = formatted("tradingSessionLowPrice");
        price.settlementPrice = formatted("settlementPrice");
        price.tradePrice = formatted("tradePrice");
        price.bidStreamingPrice = formatted("bidStreamingPrice");
        price.askStreamingPrice = formatted("askStreamingPrice");
        // FormatRate gives "-" for an empty text and for "-".
        price.netChangePreviousDay = formatted("netChangePreviousDay");
        // The volume and the two limits are kept as received, without going through FormatRate.
        price.tradeVolum = GetStringValue(record, "tradeVolum");
        price.bidLimit = GetStringValue(record, "bidLimit");
        price.askLimit = GetStringValue(record, "askLimit");
        // Records are added behind what prices already holds, so a caller who wants this reply
        // alone must pass an empty vector.
        prices.push_back(std::move(price));
    }
}

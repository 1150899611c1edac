/*
 * Works out which products a latest-price request asks for and compares such sets.
 * LatestPriceCoverOf turns a request into an all-products flag and a sorted id list; CoversPrices
 * tells whether an answered set holds a wanted one, and NoticedSince whether any noticed pair
 * touches a wanted set. The comparison relies on the order made when the request is read.
 */
#include "KXCommonLib/bridge/LatestPriceCover.h"

#include <algorithm>
#include <string_view>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"

namespace {

constexpr const char* kAllProducts = "SPOT_ALL";
constexpr std::string_view kSpotPrefix = "SPOT_";

}  // namespace

std::optional<LatestPriceCover> LatestPriceCoverOf(const kxl::VodavoZeverMessage& request) {
    if (request.header().getMessageTypeId() != kLatestPricePath)
        return std::nullopt;
    const kxl::RefCountedPtr<kxl::FieldValue> list = request.getFieldValue("productIdList");
    if (!list || list->getFieldType() != kxl::FIELD_LIST)
        return std::nullopt;
    const kxl::ListData& elements = list->asList();
    LatestPriceCover cover;
    for (int32_t i = 0; i < elements.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = elements.getElement(i);
        // One unreadable element rejects the whole request, since a cover built without it would
        // claim less than was asked for.
        if (!element || element->getFieldType() != kxl::FIELD_RECORD)
            return std::nullopt;
        const kxl::RefCountedPtr<kxl::FieldValue> id =
            element->asRecord().getFieldValue("productId");
        if (!id || id->getFieldType() != kxl::FIELD_STRING || id->asString().empty())
            return std::nullopt;
        if (id->asString() == kAllProducts)
            cover.all = true;
        else
            cover.ids.push_back(id->asString());
    }
    if (!cover.all && cover.ids.empty())
        return std::nullopt;
    // std::includes in CoversPrices needs both lists sorted, and it counts duplicates: {A, A} is
    // not included in {A}.
    std::sort(cover.ids.begin(), cover.ids.end());
    cover.ids.erase(std::unique(cover.ids.begin(), cover.ids.end()), cover.ids.end());
    return cover;
}

bool CoversPrices(const LatestPriceCover& answered, const LatestPriceCover& wanted) {
    if (answered.all)
        return true;
    if (wanted.all)
        return false;
    return std::includes(answered.ids.begin(), answered.ids.end(), wanted.ids.begin(),
                         wanted.ids.end());
}

bool NoticedSince(const LatestPriceCover& wanted, const std::vector<std::string>& noticedPairs) {
    if (noticedPairs.empty())
        return false;
    if (wanted.all)
        return true;
    for (const std::string& id : wanted.ids) {
        // Noticed pairs carry no prefix, so SPOT_USDJPY is looked up as USDJPY. An id without the
        // prefix has no pair to compare and counts as noticed.
        if (id.rfind(kSpotPrefix, 0) != 0)
            return true;
        const std::string_view pair = std::string_view(id).substr(kSpotPrefix.size());
        if (std::find(noticedPairs.begin(), noticedPairs.end(), pair) != noticedPairs.end())
            return true;
    }
    return false;
}

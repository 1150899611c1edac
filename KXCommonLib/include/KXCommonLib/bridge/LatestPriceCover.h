#pragma once
// The products a latest-price request ("price/GetLatestPrice") asks for, and whether the reply to
// one request holds every price another asks for. The request pacer lets a request of the path
// take such a reply as its own instead of waiting for its turn.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <optional>
#include <string>
#include <vector>

#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

inline constexpr const char* kLatestPricePath = "price/GetLatestPrice";

struct LatestPriceCover {
    bool all = false;              // "SPOT_ALL": every product
    std::vector<std::string> ids;  // otherwise the product ids asked for, sorted, once each
};

// The products of a latest-price request; none for a request of another path, or one whose
// "productIdList" is missing, empty or holds an element without a product id.
std::optional<LatestPriceCover> LatestPriceCoverOf(const kxl::VodavoZeverMessage& request);

// Whether a reply to a request for `answered` holds every price a request for `wanted` asks for.
bool CoversPrices(const LatestPriceCover& answered, const LatestPriceCover& wanted);

// Whether a price notice of one of the pairs came for a product the request asks for (the
// product "SPOT_" followed by its pair); true for every product, or for a product named
// otherwise, when any pair is listed.
bool NoticedSince(const LatestPriceCover& wanted, const std::vector<std::string>& noticedPairs);

#pragma GCC visibility pop

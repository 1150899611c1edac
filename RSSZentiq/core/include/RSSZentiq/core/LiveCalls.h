#pragma once
// The bodies of the live functions FXMARKETINFO (latest rate, data kind 27), FXPRODUCTINFO
// (product data, 21) and FXMARGININFO (margin status, 26), up to the topic the calling
// cell listens to. The host ties the cell to the topic and shows the topic's value; the answers
// publish into it (ReplyHandling).
//
// Rules
// - #N/A and nothing asked: not connected, an item the dictionary does not know in the function's
//   kind, or (rates and products) a symbol the product master does not know. The symbol is
//   trimmed for the lookup, the topic key and the request.
// - The topic key is "<key text>/<item number>": the symbol, or the account's login id for the
//   margin items. A new topic is filled at once where the add-in holds the value already (the
//   symbol's price entry, a valid margin record).
// - Rates: a symbol without a price entry gets one and is asked for: kind 27 when no single price
//   is being asked for, else kind 99 (all prices) when that is not being asked for either, else
//   nothing (the outstanding all-prices answer carries it). During a Refresh run an entry that is
//   not being asked for is asked for the same way.
// - Products: kind 21 when a topic was new or a Refresh run is in progress, and no product
//   request is outstanding.
// - Margin: kind 26 when the record is neither asked for nor valid (Refresh makes it not valid).
// - A request that could not be sent leaves nothing marked as asked for, so the next call asks
//   again (one failed send would otherwise keep the value from being asked for while connected).
//
// Layer: Qt-free (RSSZentiq-core). UI thread only.

#include <optional>
#include <string>
#include <string_view>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/DataDictionary.h"
#include "RSSZentiq/core/RtdTopicTable.h"

namespace rss {

class CMasterManager;
class ReplyHandling;

enum class LiveFunction { Market, Product, Margin };

struct LiveCallContext {
    CCommWnd& window;
    CMasterManager& master;
    const DataDictionary& dictionary;
    RtdTopicTable& topics;
    ReplyHandling& handling;
    bool connected = false;
    bool refreshing = false;  // a Refresh run is in progress
};

// The topic the cell listens to, or nullopt (#N/A, nothing asked). symbol is ignored for Margin.
// The Refresh command's part for the live cells, which it cannot count on being calculated again:
// kind 99 for the held price entries, kind 26 when a margin topic is listened to and the record is
// not valid, kind 21 when a product topic is; each only while no request of its kind is
// outstanding, and marked as asked for only when it was sent.
void RefreshLiveValues(LiveCallContext& context);

std::optional<std::string> CallLiveFunction(LiveCallContext& context, LiveFunction function,
                                            std::string_view symbol, std::string_view item);

}  // namespace rss

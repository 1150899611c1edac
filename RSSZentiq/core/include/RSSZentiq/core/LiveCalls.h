#pragma once
// The bodies of the live functions FXMARKETINFO (latest rate, data kind 27), FXPRODUCTINFO
// (product data, 21) and FXMARGININFO (margin status, 26), up to the topic the calling
// cell listens to. The host ties the cell to the topic and shows the topic's value; the answers
// publish into it (ReplyHandling).
//
// Rules
// - #N/A and nothing asked: an item the dictionary does not know in the function's kind, (rates
//   and products) a symbol the product master does not know, or (margin) no account yet. The
//   symbol is trimmed for the lookup, the topic key and the request.
// - Not connected: the topic, which the cell listens to (showing #N/A) so that the next
//   connection's answers reach it, but nothing is asked or filled in.
// - The topic key is "<key text>/<item number>": the symbol, or the account's login id for the
//   margin items. A new topic is filled at once where the add-in holds the value already (the
//   symbol's price entry, a valid margin record).
// - Rates: a symbol without a price entry gets one and is asked for: kind 27 when no single price
//   is being asked for, else kind 99 (all prices) when that is not being asked for either, else
//   nothing (the outstanding all-prices answer carries it). During a Refresh run an entry that is
//   not being asked for is asked for the same way, and so is one whose prices no holder keeps
//   coming (the entry stayed from a connection before, or a margin answer's follow-up made it):
//   its price would not change otherwise. A new topic of a pair whose prices run for the margin
//   valuation holds them for the market values too (CCommWnd::SubscribePrice), so that they run
//   on when the valuation lets go.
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

// The Refresh command's part for the live cells, which it cannot count on being calculated again:
// kind 99 for the held price entries, kind 26 when a margin topic is listened to and the record is
// not valid, kind 21 when a product topic is; each only while no request of its kind is
// outstanding, and marked as asked for only when it was sent.
void RefreshLiveValues(LiveCallContext& context);

// The topic the cell listens to, or nullopt (#N/A, nothing asked). symbol is ignored for Margin.
// Not connected, the caller shows #N/A whatever the topic holds.
std::optional<std::string> CallLiveFunction(LiveCallContext& context, LiveFunction function,
                                            std::string_view symbol, std::string_view item);

// A connection has just been made (its start-up requests sent); the live cells show #N/A and
// listen on. The requests the last connection left outstanding will not be answered, so none of
// the live kinds counts as asked for any more, and the margin record, out of date, as not valid.
// A pair a cell listens to gets a price entry when it has none; every price entry is marked
// asked for and, when there is one, the latest prices of all are asked for (kind 99), whose
// answer starts their real-time prices again; then the margin (26) and the products (21) when a
// cell shows one of their items. A send that fails leaves nothing marked.
void AskLiveValuesOnConnect(LiveCallContext& context);

// The last live cell of a key text has stopped listening: the key's prices are let go for the
// market values and, unless the margin valuation holds them, its price entry is dropped, so the
// next cell of the pair asks the program anew.
void ReleaseLiveKey(CCommWnd& window, std::string_view keyText);

}  // namespace rss

/*
 * Serves the live cell functions: a call is turned into a topic key, its topic is created on first
 * use and filled from values already held, and data is requested only when no request is marked as
 * out. Those marks are shared by all functions here and sit in the reply handling, in each price
 * entry and in the margin record. Connecting resets them, asks for the prices and ends in the
 * general refresh, which asks for whatever the existing topics still lack. Releasing a key gives
 * up the cells' hold on its price.
 */
#include "RSSZentiq/core/LiveCalls.h"

#include <cstdlib>
#include <cstring>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/ArgumentConversion.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/ReplyHandling.h"

namespace rss {

namespace {

// The result tells only whether the request succeeded; callers store it as their requested mark,
// so a failed send leaves the way open for another try.
bool SendKind(CCommWnd& window, uint32_t kind, std::span<const unsigned char> payload = {}) {
    CCommWnd::Request request;
    request.kind = kind;
    request.part1 = payload;
    request.synchronous = true;
    return window.SendRequest(request).ok();
}

// Kind 27 for the symbol, or 99 while a single price is asked for, or nothing while both are.
// The entry counts as asked for only when a request went out.
void AskPrice(LiveCallContext& context, PriceEntry& entry, const std::string& symbol) {
    ReplyHandling& handling = context.handling;
    if (!handling.SinglePriceRequested()) {
        RssPairCodeRequest pair{};
        // The record starts zeroed and at most 7 characters are copied, the length of "USD/JPY"; a
        // shorter symbol keeps zeros behind it.
        std::memcpy(pair.currencyPair, symbol.data(), std::min<std::size_t>(symbol.size(), 7));
        const bool sent =
            SendKind(context.window, RSS_REQ_LATEST_PRICE,
                     std::span(reinterpret_cast<const unsigned char*>(&pair), sizeof pair));
        entry.byte(PriceEntry::kRequestedByte) = sent ? 1 : 0;
        handling.SetSinglePriceRequested(sent);
    } else if (!handling.AllPricesRequested()) {
        const bool sent = SendKind(context.window, RSS_REQ_ALL_LATEST_PRICES);
        entry.byte(PriceEntry::kRequestedByte) = sent ? 1 : 0;
        handling.SetAllPricesRequested(sent);
    }
}

// Whether a topic of the key text is listened to for one of the dictionary's items at positions
// first..last.
bool HasTopicOf(const LiveCallContext& context, std::string_view keyText, std::size_t first,
                std::size_t last) {
    // Both ends are included, and positions without a dictionary item are passed over. The null
    // argument asks whether the topic exists without fetching its value.
    for (std::size_t p = first; p <= last; ++p) {
        const DataDictionaryItem* item = GetDictionaryEntry(context.dictionary, p);
        if (item != nullptr && context.topics.FindTopic(keyText, item->itemNo, nullptr)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Does nothing while disconnected. Prices, margin and products are checked apart, so a failed send
// for one doesn't hold up the others.
void RefreshLiveValues(LiveCallContext& context) {
    if (!context.connected || !context.window.IsOpen()) {
        return;
    }
    ReplyHandling& handling = context.handling;
    if (!context.window.PriceEntries().empty() && !handling.AllPricesRequested()) {
        const bool sent = SendKind(context.window, RSS_REQ_ALL_LATEST_PRICES);
        handling.SetAllPricesRequested(sent);
        for (const auto& [symbol, entry] : context.window.PriceEntries()) {
            // After a failed send the entries keep the marks they had.
            if (sent) {
                entry->byte(PriceEntry::kRequestedByte) = 1;
            }
        }
    }
    MarginBook& margin = handling.Margin();
    // The margin is asked for only if no request is out, no valid record is held and some cell
    // shows one of its items under the login id.
    if (margin.record.reserved[MarginBook::kRequestedByte] == 0 && !margin.valid() &&
        HasTopicOf(context, context.window.LoginId(), kMarginItemsFirst, kMarginItemsLast)) {
        handling.SendMarginRequest();
    }
    if (!handling.ProductRequested()) {
        for (const auto& record : context.master.GetAllCurrencyInfo()) {
            // The request carries no symbol, so the first product a cell shows is reason enough
            // and the search stops there.
            if (HasTopicOf(context, SymbolOf(*record), kProductItemsFirst, kProductItemsLast)) {
                handling.SetProductRequested(SendKind(context.window, RSS_REQ_MARGIN_MASTER));
                break;
            }
        }
    }
}

// Returns the topic key the cell listens to, or nothing for an unknown item, an empty key text or
// a symbol the master doesn't have. The key comes back even when a request fails, so the cell is
// already listening when a value arrives later.
std::optional<std::string> CallLiveFunction(LiveCallContext& context, LiveFunction function,
                                            std::string_view symbolArgument,
                                            std::string_view item) {
    const bool connected = context.connected && context.window.IsOpen();
    const uint32_t kind = function == LiveFunction::Market    ? RSS_REQ_LATEST_PRICE
                          : function == LiveFunction::Product ? RSS_REQ_MARGIN_MASTER
                                                              : RSS_REQ_MARGIN_STATUS;
    const uint32_t itemNumber = FindDataItemNumber(context.dictionary, item, kind);
    const std::string symbol(TrimBlanks(symbolArgument));
    // Margin values belong to the account, so their topics are keyed by the login id and the
    // symbol argument is ignored.
    const std::string keyText =
        function == LiveFunction::Margin ? context.window.LoginId() : symbol;
    // The largest unsigned value marks an item the dictionary doesn't have. The symbol is checked
    // only for functions that use one.
    if (itemNumber == static_cast<uint32_t>(-1) || keyText.empty() ||
        (function != LiveFunction::Margin && context.master.GetCurrencyInfo(symbol) == nullptr)) {
        return std::nullopt;
    }
    const auto itemNo = static_cast<int32_t>(itemNumber);
    if (!connected) {
        return MakeTopicKey(keyText, itemNo);  // listened to, nothing asked
    }
    const DataDictionaryItem* entry =
        FindDictionaryItemByNumber(context.dictionary, static_cast<int32_t>(kind), itemNo);
    // Every recalculation of a live cell runs this: whether the topic exists is asked without
    // copying its value out.
    const bool isNew = !context.topics.FindTopic(keyText, itemNo, nullptr);
    if (isNew) {
        context.topics.AddTopic(keyText, itemNo);
    }
    switch (function) {
        case LiveFunction::Market: {
            PriceEntry* price = context.window.FindPriceEntry(symbol);
            // A price already held is shown at once instead of waiting for the next change.
            if (isNew && price != nullptr && entry != nullptr) {
                std::string text =
                    DictionaryFieldText(*entry, &price->record, sizeof(RssRealPriceRecord));
                // For items so marked, a zero counts as no value: "0.00" reads as 0.0 and becomes
                // an empty text. A text that is no number also reads as 0.0.
                if (entry->dashWhenEmpty != 0 && std::atof(text.c_str()) == 0.0) {
                    text.clear();
                }
                context.topics.SetValue(keyText, itemNo, static_cast<int32_t>(kind), text);
            }
            if (price == nullptr) {
                // The entry exists but no request is marked for it. Ask on a refresh, or for a new
                // topic unless the price is already held for all.
                AskPrice(context, context.window.AddPriceEntry(symbol), symbol);
            } else if (price->byte(PriceEntry::kRequestedByte) == 0 &&
                       (context.refreshing || (isNew && !price->heldBy(PriceHolder::All)))) {
                AskPrice(context, *price, symbol);
            } else if (isNew && !price->heldBy(PriceHolder::Market) &&
                       price->heldBy(PriceHolder::Margin)) {
                // The prices run for the margin valuation: the market values hold them too, so
                // that they run on when the valuation lets go.
                context.window.SubscribePrice(symbol, PriceHolder::Market);
            }
            break;
        }
        case LiveFunction::Product:
            // Repeated recalculation sends nothing: it takes a new topic or a refresh, and no
            // request already marked.
            if (!context.handling.ProductRequested() && (isNew || context.refreshing)) {
                context.handling.SetProductRequested(SendKind(context.window, kind));
            }
            break;
        case LiveFunction::Margin: {
            MarginBook& margin = context.handling.Margin();
            if (isNew && margin.valid() && entry != nullptr) {
                context.topics.SetValue(
                    keyText, itemNo, static_cast<int32_t>(kind),
                    DictionaryFieldText(*entry, &margin.record, sizeof margin.record));
            }
            // Unlike the product request this doesn't depend on a new topic, so a later
            // recalculation asks again as long as no valid record is held and none is on its way.
            if (margin.record.reserved[MarginBook::kRequestedByte] == 0 && !margin.valid()) {
                context.handling.SendMarginRequest();
            }
            break;
        }
    }
    return MakeTopicKey(keyText, itemNo);
}

// Run after each connect. The order matters: old marks are dropped first, then missing entries are
// added, then prices are asked for, so that one request covers the added entries too.
void AskLiveValuesOnConnect(LiveCallContext& context) {
    if (!context.connected || !context.window.IsOpen()) {
        return;
    }
    CCommWnd& window = context.window;
    ReplyHandling& handling = context.handling;
    // Marks left from the former connection would pass for requests still out and keep everything
    // below from being asked.
    handling.SetSinglePriceRequested(false);
    handling.SetAllPricesRequested(false);
    handling.SetProductRequested(false);
    handling.Margin().record.reserved[MarginBook::kRequestedByte] = 0;
    // An invalid margin is what lets RefreshLiveValues ask for it again.
    handling.InvalidateMargin();
    // A pair a cell listens to without an entry (its cell was made while disconnected) gets one.
    for (const auto& record : context.master.GetAllCurrencyInfo()) {
        const std::string symbol = SymbolOf(*record);
        if (window.FindPriceEntry(symbol) == nullptr &&
            HasTopicOf(context, symbol, kPriceItemsFirst, kPriceItemsLast)) {
            window.AddPriceEntry(symbol);
        }
    }
    if (!window.PriceEntries().empty()) {
        // Marked before the send, as the answer clears them.
        for (const auto& [symbol, entry] : window.PriceEntries()) {
            entry->byte(PriceEntry::kRequestedByte) = 1;
        }
        const bool sent = SendKind(window, RSS_REQ_ALL_LATEST_PRICES);
        handling.SetAllPricesRequested(sent);
        // Taking the marks back lets single entries be asked for later. The mark for all prices is
        // then false as well, so the refresh below sends the same request once more.
        if (!sent) {
            for (const auto& [symbol, entry] : window.PriceEntries()) {
                entry->byte(PriceEntry::kRequestedByte) = 0;
            }
        }
    }
    RefreshLiveValues(context);  // the margin and the products a cell shows
}

// Lets go of the market hold first, then removes the entry unless the margin valuation still holds
// it; in that case the prices must run on.
void ReleaseLiveKey(CCommWnd& window, std::string_view keyText) {
    window.UnsubscribePrice(keyText, PriceHolder::Market);
    if (const PriceEntry* entry = window.FindPriceEntry(keyText);
        entry != nullptr && !entry->heldBy(PriceHolder::Margin)) {
        window.RemovePriceEntry(keyText);
    }
}

}  // namespace rss

#pragma once
// What the add-in does with the program's answers and notices, by request kind: the product
// master and its live values (21), the margin record and its live revaluation (26, then the
// follow-up 99), latest prices (27, 99) with their subscriptions, the tables written from an
// answer (24, 25, 28, 29, 31), the close designation (33), the accepted order number (2, 3);
// the list refreshes after a data-changed notice, the price and trade-price notices, the session
// notice; the Refresh timer. Every answer that is not dropped ends with WM_RSS_ORDER_REPLY to the
// channel window (the order-reply step shows errors and windows and removes the request).
//
// Rules
// - The reply head (4122 bytes) is copied into the pending request; its status is "OK" or "NG"
//   followed by a NUL. Counts are four decimal digits that must fit the reply area (at most
//   9999 rows); a count that does not reads no row.
// - A kind-33 answer changes the account's close designation only when it is "OK".
// - A table task ends with its answer; the next waiting table request is then sent
//   (SendWaitingTasks), and an expired request ends its task the same way (OnRequestExpired).
// - Prices are valued as MarginValuation says.
// UI thread only (the channel window's messages; nested sends are expected).
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/DataDictionary.h"
#include "RSSZentiq/core/ListRefresh.h"
#include "RSSZentiq/core/MarginValuation.h"
#include "RSSZentiq/core/ResultTables.h"

namespace rss {

class CApiRequestTask;
class TaskLists;

// The refresh timer of FXREFRESH (500 ms; the Refresh command runs once).
inline constexpr std::uintptr_t kRefreshTimer = 11001;

// The process's side: the host's cells and live topics.
class IReplyOutput : public IColumnHost {
public:
    // Publishes a live value (key text, item number, data kind 21, 26 or 27).
    virtual void Publish(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                         std::string_view text) = 0;
    // Whether the live topic exists with a value (a product item is published when it does not,
    // or when its text changed).
    virtual bool HasTopicValue(std::string_view keyText, int32_t itemNo) const = 0;
    // Whether the task's cell still holds its function.
    virtual bool CellHoldsFunction(const CApiRequestTask& task) = 0;
    // Runs the writes of an answer's tables with the host's calculation held (restored on every
    // path).
    virtual void WithCalculationHeld(const std::function<void()>& writes) { writes(); }
    virtual void ProductRequestDone() {}
    virtual void BrokerClosed() {}
    virtual void RunRefreshCommand() {}
    virtual void Log(std::string_view line) {}
};

class ReplyHandling {
public:
    // Everything must outlive the handling.
    ReplyHandling(CCommWnd& window, CMasterManager& master, const DataDictionary& dictionary,
                  TaskLists& tasks, IReplyOutput& output);

    // WM_RSS_REPLY for a pending request the channel does not answer itself.
    void OnReply(PendingRequest& request);
    // A request's limit passed: its table task ends, a waiting one goes out.
    void OnRequestExpired(const PendingRequest& request);
    void OnNotice(uint64_t wParam, int64_t lParam);
    // The channel window's timers that are not the channel's own; false when not one of ours.
    bool OnTimer(std::uintptr_t id);

    // The Refresh command: the margin record counts as not valid until the next margin answer.
    void InvalidateMargin() { margin_.record.reserved[MarginBook::kValidByte] = 0; }

    // Sends the table requests that wait for their turn (each task carries its payload).
    void SendWaitingTasks();
    // Writes a cached-kind task (22, 23, 30) from the kept lists.
    void WriteCachedResult(CApiRequestTask& task, bool activeOnly);

    MarginBook& Margin() { return margin_; }
    const ListRefresh& Refresh() const { return refresh_; }
    bool SinglePriceRequested() const { return singlePriceRequested_; }
    bool AllPricesRequested() const { return allPricesRequested_; }
    void SetSinglePriceRequested(bool on) { singlePriceRequested_ = on; }
    void SetAllPricesRequested(bool on) { allPricesRequested_ = on; }
    // A product-master request is outstanding (cleared by its answer).
    bool ProductRequested() const { return productRequested_; }
    void SetProductRequested(bool on) { productRequested_ = on; }

private:
    std::span<const unsigned char> Reply() const;
    bool ReplyIsOk() const;
    void CopyHead(PendingRequest& request) const;
    void OnProducts(PendingRequest& request);
    void OnMargin(PendingRequest& request);
    void OnLatestPrice(PendingRequest& request);
    void OnAllPrices(PendingRequest& request);
    void OnTable(PendingRequest& request);
    // A price record of an answer: the entry found or made, the record copied keeping the
    // holder bytes, the request byte cleared. With `market` the symbol is held for the market
    // values and its fields published; otherwise its mid price is worked out.
    PriceEntry* TakePriceRecord(const RssRealPriceRecord& record, bool market);
    void RevalueMargin();
    void PublishPrice(const PriceEntry& entry, std::size_t first, std::size_t last);
    void PublishMargin(bool blankFirst);
    void OnPriceNotice(bool trade);
    void Send(uint32_t kind, std::span<const unsigned char> payload = {}, bool followUp = false,
              uint64_t wParam = 0);

    CCommWnd& window_;
    CMasterManager& master_;
    const DataDictionary& dictionary_;
    TaskLists& tasks_;
    IReplyOutput& output_;
    MarginBook margin_;
    ListRefresh refresh_;
    bool singlePriceRequested_ = false;
    bool allPricesRequested_ = false;
    bool productRequested_ = false;
};

}  // namespace rss

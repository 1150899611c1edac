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
// - A margin-changed notice asks for the margin record only while a cell listens to one of its
//   items, and never while a margin request is on its way: the notice then asks again once, when
//   that answer (or its expiry) comes. With nobody listening the record counts as not valid, so
//   the next cell that listens asks for it.
// UI thread only (the channel window's messages; nested sends are expected).
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/DataDictionary.h"
#include "RSSZentiq/core/ListRefresh.h"
#include "RSSZentiq/core/MarginValuation.h"
#include "RSSZentiq/core/ResultTables.h"
#include "RSSZentiq/core/TableRequests.h"

namespace rss {

class CApiRequestTask;
class TaskLists;

// The refresh timer of FXREFRESH (500 ms; the Refresh command runs once).
inline constexpr std::uintptr_t kRefreshTimer = 11001;

// The process's side: the host's cells and live topics.
class IReplyOutput : public IColumnHost, public RefreshSheets {
public:
    // Publishes a live value (key text, item number, data kind 21, 26 or 27).
    virtual void Publish(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                         std::string_view text) = 0;
    // Whether the live topic exists and has been given no value since it was made (a cell has
    // just asked for it). A margin or product item whose text did not change is published only
    // to such a topic: a topic that no cell made would drop it, and one that was given the text
    // shows it already.
    virtual bool TopicWaitsForValue(std::string_view keyText, int32_t itemNo) const = 0;
    // Whether a cell listens to the live topic (with or without a value yet).
    virtual bool HasTopic(std::string_view keyText, int32_t itemNo) const = 0;
    // Before a notice rewrites several tables: each task's cell and its column of that many rows
    // will be read next; a host may ask for them all at once and answer the following
    // CellHoldsFunction and ReadColumn calls for them from that one read. Each is answered from
    // it at most once; ForgetReadAhead drops what is left.
    struct ColumnAhead {
        const CApiRequestTask* task = nullptr;
        std::size_t rows = 0;
    };
    virtual void ReadAhead(const std::vector<ColumnAhead>& columns) {}
    virtual void ForgetReadAhead() {}
    // Runs the writes of an answer's tables with the host's calculation held (restored on every
    // path).
    virtual void WithCalculationHeld(const std::function<void()>& writes) { writes(); }
    virtual void ProductRequestDone() {}
    // The connection to the program has ended: every live topic shows #N/A and waits for a value
    // again (TopicWaitsForValue), so the next connection's answers publish into all of them.
    virtual void ForgetLiveValues() {}
    virtual void BrokerClosed() {}
    virtual void RunRefreshCommand() {}
};

class ReplyHandling {
public:
    // Everything must outlive the handling. The automatic refresh's timers are the window's
    // unless a clock is given.
    ReplyHandling(CCommWnd& window, CMasterManager& master, const DataDictionary& dictionary,
                  TaskLists& tasks, IReplyOutput& output, RefreshClock* clock = nullptr);

    // The reply (the bytes of Rp as the program delivered them) to a pending request the channel
    // does not answer itself.
    void OnReply(PendingRequest& request, std::span<const unsigned char> reply);
    // A request's limit passed: its table task ends, a waiting one goes out.
    void OnRequestExpired(const PendingRequest& request);
    void OnNotice(uint64_t wParam, int64_t lParam);
    // The channel window's timers that are not the channel's own; false when not one of ours.
    bool OnTimer(std::uintptr_t id);

    // Sends a margin request (kind 26) and marks it on its way until its answer or expiry; false
    // when it did not go out.
    bool SendMarginRequest();
    // The Refresh command: the margin record counts as not valid until the next margin answer.
    void InvalidateMargin() { margin_.record.reserved[MarginBook::kValidByte] = 0; }

    // Sends the table requests that wait for their turn (each task carries its payload).
    void SendWaitingTasks();
    // Writes a cached-kind task (22, 23, 30) from the kept lists.
    void WriteCachedResult(CApiRequestTask& task, bool activeOnly);

    // The table functions' requests and the automatic refresh of their AUTO forms.
    AutoRefresh& Auto() { return auto_; }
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
    // The rows of a kept list, as its tables' writers take them.
    TableRows KeptRows(CachedList list) const;
    // The reply being handled (empty outside OnReply).
    std::span<const unsigned char> Reply() const { return reply_; }
    bool ReplyIsOk() const;
    void CopyHead(PendingRequest& request) const;
    void OnProducts(PendingRequest& request);
    void OnMargin(PendingRequest& request);
    // A margin-changed notice (see Rules).
    void OnMarginChanged();
    // The margin request on its way was answered or expired.
    void MarginRequestEnded();
    // The notice that came while the request was on its way, handled now.
    void AskMarginAgainIfMarked();
    bool MarginListened() const;
    void OnLatestPrice(PendingRequest& request);
    void OnAllPrices(PendingRequest& request);
    void OnTable(PendingRequest& request);
    // A price record of an answer: the entry found or made, the record copied keeping the
    // holder bytes, the request byte cleared. With `market` the symbol is held for the market
    // values and its fields published; otherwise its mid price is worked out.
    PriceEntry* TakePriceRecord(const RssRealPriceRecord& record, bool market);
    void RevalueMargin();
    // The index of the window's position rows, built again when the list changed.
    PositionIndex& IndexedPositions();
    void PublishPrice(const PriceEntry& entry, std::size_t first, std::size_t last);
    void PublishMargin(bool blankFirst);
    void OnPriceNotice(bool trade);
    bool Send(uint32_t kind, std::span<const unsigned char> payload = {}, bool followUp = false,
              uint64_t wParam = 0);

    // The channel window's timers.
    class WindowClock final : public RefreshClock {
    public:
        explicit WindowClock(CCommWnd& window) : window_(window) {}
        bool Start(std::uintptr_t id, std::chrono::milliseconds period) override;
        bool Kill(std::uintptr_t id) override;

    private:
        CCommWnd& window_;
    };

    CCommWnd& window_;
    std::span<const unsigned char> reply_;
    CMasterManager& master_;
    const DataDictionary& dictionary_;
    TaskLists& tasks_;
    IReplyOutput& output_;
    MarginBook margin_;
    // The margin record as last published, with the key and blank rule it was published under.
    struct PublishedMargin {
        std::string key;
        bool blankFirst = false;
        RssMarginRecord record{};
    };
    std::optional<PublishedMargin> published_;
    PositionIndex positionIndex_;
    std::optional<uint64_t> indexedVersion_;
    const void* indexedRows_ = nullptr;
    std::size_t indexedCount_ = 0;
    ListRefresh refresh_;
    bool singlePriceRequested_ = false;
    bool allPricesRequested_ = false;
    bool productRequested_ = false;
    // A margin-changed notice came while a margin request was on its way.
    bool marginAskAgain_ = false;
    WindowClock windowClock_{window_};
    AutoRefresh auto_;
};

}  // namespace rss

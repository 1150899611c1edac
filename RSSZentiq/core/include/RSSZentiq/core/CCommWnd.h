#pragma once
// The add-in's side of the request channel to the trading program: the shared areas it opens,
// the request record and its sequence number, sending (synchronously or posted), the answers the
// program gives at once, and the hidden window that owns the pending requests and the kept rows
// and receives every reply and notice. Byte layouts: KXBizManager/addin/AddinChannelLayout.h.
//
// Rules
// - OpenChannel opens the program's areas Rq, Rp and Real (Rp2 when it is there) and reads the
//   channel header: the program's window and folder. Without Rq, Rp or Real the channel stays
//   closed and every send fails.
// - The window is a platform::MessageWindow; the program reaches it through the process's
//   IpcWindowChannel (the channel the caller opened), by the cross-process handle Handle().
// - A send takes the request mutex KX_RSS_FX_Mutex for at most ChannelLimits::mutexWait, writes
//   the record and payload into Rq and sends (waiting at most sendLimit) or posts
//   WM_RSS_REQUEST. Every failure is returned with its cause and leaves nothing pending: no
//   channel, a payload larger than Rq holds, no program window, the mutex not taken, no free
//   sequence number, the program not taking the message, or the program's channel not serving.
// - A send made from a handler while another send waits (the program delivered a reply before
//   it took the waiting request) writes the waiting request back into Rq once it is done, so
//   the program takes the request that waits, not the one sent from the handler.
// - A request is written marked Ready and the program takes it once (AddinChannel.h,
//   RssTakeState). A send the program did not answer (it did not take the message in time, or
//   closed) withdraws the request before it says "not sent": withdrawn, the program will never
//   take it. When it cannot be withdrawn the program has taken it: after a time-out the send
//   goes on as sent (its answer comes as every answer does); after the program closed, the send
//   fails with the code EINPROGRESS: taken, its outcome not known. While Rq holds a withdrawn
//   request whose message the program has not read yet, nothing else is written into it (that
//   message would take the next request as its own): sends fail at once, for at most
//   ChannelLimits::withdrawnLimit.
// - Sequence numbers run 0..9999 and wrap; a number still pending is skipped.
// - A request stays pending until its answer is handled or ChannelLimits::pendingLimit passes;
//   then it is removed and IChannelEvents::OnRequestExpired tells its owner.
// - Answers given at once (kinds 0, 20, 22, 23, 30, 98) are read right after the send, or from
//   the WM_RSS_REPLY the program sends for them while the send waits (the reply area is then
//   the request's own). A kind-0 registration is done when its reply is exactly "OK"; any other
//   reply goes to IChannelEvents::OnReply and the request stays pending.
// - Every other reply is taken as WM_RSS_REPLY arrives: Rp is copied out at once and the copy is
//   handed to IChannelEvents::OnReply from the window's own queue (WM_RSS_REPLY_TAKEN), never
//   inside the program's send. The program gives a window kRssReplySendLimit to take a reply
//   and drops its replies for a while after one that was not taken, while handling a reply may
//   wait on the spreadsheet far longer (a table's cells are read before they are written).
//   A reply that comes while its own request is still being sent is handled after the send has
//   returned, once its owner knows the request's number. Replies are handled in the order they
//   were taken; one whose request has gone meanwhile is dropped.
// - Every count is read as four decimal digits and checked against the reply area and
//   KX_RSS_MAX_ROWS; a count that is not one, or does not fit, reads no row and leaves the kept
//   rows as they were. Texts of rows are read within their fields.
// - A position row's quote currency ("USD") becomes its yen pair ("USD/JPY"); the rows are
//   summed per symbol into buy ("3") and other totals.
// UI thread only (the window's messages, timers and every call).
//
// Layer: Qt-free (RSSZentiq-core); the event loop that delivers the window's messages is the
// process's (platform::QtMessagePump).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/Result.h"

namespace rss {

class CMasterManager;

// The add-in's own messages to its channel window.
enum : uint32_t {
    WM_RSS_EXCEL_UPDATE =
        1925,  // toolbar state change after calculation: wParam button, lParam state
    WM_RSS_CELL_QUEUE = 1926,   // one pass of the cell queue
    WM_RSS_REPLY_TAKEN = 1927,  // the oldest reply taken from Rp is handled
};

// Timer numbers on the channel window: a latest-price request's time-out (sequence + 1000),
// the automatic tables (sequence + 20000), the deferred Refresh (11001). The channel's own sweep
// of expired requests uses kPendingSweepTimer.
inline constexpr std::uintptr_t kPriceTimeoutTimerBase = 1000;
inline constexpr std::uintptr_t kPendingSweepTimer = 30001;

struct ChannelLimits {
    // Another add-in process holds the request mutex only while it writes and sends a request.
    std::chrono::milliseconds mutexWait{1000};
    // The program answers WM_RSS_REQUEST at once; this bounds a program that hangs (the host
    // drops a process that keeps a call waiting 3 s).
    std::chrono::milliseconds sendLimit{1500};
    // The program answers every request (NG on its own time-outs, 60 s); a request whose answer
    // has not come by this is dropped.
    std::chrono::milliseconds pendingLimit{120'000};
    // A latest-price request (kind 27) without an answer by then is sent again.
    std::chrono::milliseconds priceTimeout{5000};
    // How long sends wait for the program to read the message of a withdrawn request (see
    // Rules) before they write Rq all the same: a program that lost the message never reads it.
    std::chrono::milliseconds withdrawnLimit{30'000};
};

// Who holds a symbol's real-time prices: the live market values (1), the margin valuation (2).
enum class PriceHolder { Market = 1, Margin = 2, All = -1 };

// A symbol's price entry: the 245 bytes of the program's price record, of which the add-in keeps
// the last three for itself (see the byte positions below). The symbol is its first 8 bytes.
struct PriceEntry {
    static constexpr std::size_t kRequestedByte = 242;  // a latest-price request is under way
    static constexpr std::size_t kMarketByte = 243;     // held by PriceHolder::Market
    static constexpr std::size_t kMarginByte = 244;     // held by PriceHolder::Margin
    static constexpr std::size_t kOwnBytesField = offsetof(RssRealPriceRecord, midPrice);
    static_assert(kOwnBytesField <= kRequestedByte &&
                  kMarginByte < kOwnBytesField + sizeof(RssRealPriceRecord::midPrice));

    RssRealPriceRecord record{};

    // One of the add-in's own bytes (the three above; they lie in the record's last field).
    char& byte(std::size_t offset) { return record.midPrice[offset - kOwnBytesField]; }
    char byte(std::size_t offset) const { return record.midPrice[offset - kOwnBytesField]; }
    bool heldBy(PriceHolder holder) const;
};

// One request the window keeps until its answer is handled.
struct PendingRequest {
    _tag_Shared_Data_Info record{};      // as sent; replyCopy receives the reply head
    std::vector<unsigned char> payload;  // parts 1 and 2
    std::string orderNumber;             // the accepted order number (kinds 2 and 3)
    // Kind 6: the position totals it settles, as they stood when it was sent (for its receipt).
    std::vector<_tag_PositionSumInfo> positionSums;
    bool synchronous = false;
    std::chrono::steady_clock::time_point deadline;

    uint32_t kind() const { return record.kind; }
    uint32_t sequence() const { return record.seqNo; }
};

// What the window hands on. Every call on the UI thread, from the window's message handler
// (possibly nested inside a send: the program sends while it handles a request).
class IChannelEvents {
public:
    virtual ~IChannelEvents() = default;
    // The reply to a pending request the channel does not answer itself, as it was in Rp when
    // the program delivered it (Rp itself may hold a later reply by now).
    virtual void OnReply(PendingRequest& request, std::span<const unsigned char> reply) {}
    virtual void OnOrderReply(uint32_t sequence) {}
    virtual void OnNotice(uint64_t wParam, int64_t lParam) {}
    virtual void OnExcelUpdate(uint64_t wParam, int64_t lParam) {}
    virtual void OnCellQueue() {}
    // A timer of the window other than the channel's own sweep.
    virtual void OnTimer(std::uintptr_t id) {}
    // The request's limit passed without an answer; it is removed after this returns.
    virtual void OnRequestExpired(const PendingRequest& request) {}
};

class CCommWnd {
public:
    // The channel, master data and events must outlive the window.
    CCommWnd(platform::IpcWindowChannel& channel, CMasterManager& master,
             IChannelEvents* events = nullptr, ChannelLimits limits = {});
    ~CCommWnd();
    CCommWnd(const CCommWnd&) = delete;
    CCommWnd& operator=(const CCommWnd&) = delete;

    void SetEvents(IChannelEvents* events) { events_ = events; }

    // ---- the channel ----
    // Opens the areas and reads the header (see Rules). Nothing when already open.
    platform::Result<void> OpenChannel();
    // Sends the unregistration (kind 0, wParam 0, this window), stops the real-time prices of
    // every price entry (both holders), frees the entries when asked (the process's exit; a
    // disconnection keeps them for the next connection) and closes the areas. Pending requests
    // stay until their limit.
    enum class PriceCache { Keep, Free };
    void CloseChannel(PriceCache entries = PriceCache::Keep);
    bool IsOpen() const;
    platform::ProcessWindowHandle BrokerWindow() const { return broker_; }
    // The program's folder as the channel header names it (UTF-8; empty while closed).
    const std::string& ProgramFolder() const { return programFolder_; }
    platform::ProcessWindowHandle Handle() const;
    platform::WindowHandle LocalHandle() const { return window_.handle(); }
    // The reply and real-time areas, null while closed.
    const platform::SharedMemory* ReplyArea() const;
    const platform::SharedMemory* RealArea() const;

    // ---- requests ----
    struct Request {
        uint32_t kind = 0;
        std::span<const unsigned char> part1 = {};
        std::span<const unsigned char> part2 = {};
        bool receipt = false;
        bool synchronous = true;
        uint64_t wParam = 0;
        int64_t lParam = 0;
        bool confirm = false;
        bool followUp = false;
        // The send's own bound on its waits (the mutex, the program taking it), below the
        // channel's limits: a value the spreadsheet waits for answers in time.
        std::optional<std::chrono::milliseconds> within = {};
    };
    // The request's sequence number, or why it was not sent (see Rules).
    platform::Result<uint32_t> SendRequest(const Request& request);
    // Removes the first pending request with the sequence (a kind-27 request's time-out timer
    // too); nothing when there is none.
    void RemoveRequest(uint32_t sequence);
    PendingRequest* FindRequest(uint32_t sequence);
    const std::vector<std::unique_ptr<PendingRequest>>& Pending() const { return pending_; }
    // The number the next request would get before skipping those in use (tests).
    uint32_t NextSequence() const { return nextSequence_; }

    // ---- kept rows (replaced whole by each answer of their kind) ----
    const RssAccountRecord& Account() const { return account_; }
    // The login identifier of the account record (the key of the margin topics).
    std::string LoginId() const;
    // '1' at byte 154 of the account record: the account nets automatically.
    bool IsAutoNetting() const;
    void SetCloseDesignation(char flag) { account_.isFifo[0] = flag; }
    const std::vector<_tag_OrderInfo>& Orders() const { return orders_; }
    std::vector<_tag_PositionInfo>& Positions() { return positions_; }
    const std::vector<_tag_PositionInfo>& Positions() const { return positions_; }
    const std::vector<_tag_RelayOrderInfo>& RelayOrders() const { return relayOrders_; }
    const std::vector<_tag_PositionSumInfo>& PositionSums() const { return sums_; }
    const _tag_PositionSumInfo* FindPositionSum(std::string_view symbol) const;
    void ClearOrders() { orders_.clear(); }
    void ClearPositions();
    void ClearRelayOrders() { relayOrders_.clear(); }
    // One position row as an answer of kind 23 gives it (see Rules).
    void AddPositionRow(const _tag_PositionInfo& row);
    // Counts the changes of the position list (rows loaded, added or cleared), so that what is
    // kept about its rows (their index by pair) knows when to rebuild.
    uint64_t PositionsVersion() const { return positionsVersion_; }

    // ---- price entries (one per symbol, kept across connections) ----
    PriceEntry* FindPriceEntry(std::string_view symbol);
    // The symbol's entry, made zero-filled with the symbol (at most 7 characters) when new.
    PriceEntry& AddPriceEntry(std::string_view symbol);
    void RemovePriceEntry(std::string_view symbol);
    const std::map<std::string, std::unique_ptr<PriceEntry>>& PriceEntries() const {
        return prices_;
    }
    // The holder holds the symbol's real-time prices: they are started (kind 1, wParam 1) unless
    // a holder has them already, in which case the holder only joins. Nothing without an entry.
    // False when they were to be started and the start was not sent.
    bool SubscribePrice(std::string_view symbol, PriceHolder holder);
    // Lets go of the symbol's prices for the holder: they stop (kind 1, wParam 2) when no other
    // holder keeps them; All stops them for both. Nothing without an entry, and no stop for
    // prices no holder started. The holder's mark is cleared even when the stop cannot be sent
    // (the program is gone or does not read).
    void UnsubscribePrice(std::string_view symbol, PriceHolder holder);

    // ---- the window's own messages and timers ----
    bool PostCellQueue();
    bool PostExcelUpdate(uint64_t wParam, int64_t lParam);
    bool PostOrderReply(uint32_t sequence);
    bool PostNotice(uint64_t wParam, int64_t lParam);
    bool SetTimer(std::uintptr_t id, std::chrono::milliseconds interval);
    bool KillTimer(std::uintptr_t id);

private:
    platform::MessageResult Handle(platform::Message& message);
    void OnReplyMessage(uint32_t sequence);
    // Hands the oldest taken reply to the events (WM_RSS_REPLY_TAKEN).
    void HandleTakenReply();
    void SweepExpired();
    void ArmSweep();
    // A latest-price request's time-out: sent again for its symbol, the old one removed. False
    // when no pending latest-price request has that timer.
    bool ResendLatestPrice(std::uintptr_t timer);
    // The request's record and payload into the request area; nothing while it is closed.
    void WriteRequestArea(const PendingRequest& request);
    void SendRealtime(const char (&symbol)[8], uint64_t wParam);
    // Reads an answer given at once from Rp into the kept rows (true when the request is done).
    bool DecodeImmediate(PendingRequest& request);
    // A kept position row: its quote currency made the yen pair, its quantity summed.
    void KeepPositionRow(_tag_PositionInfo& row);
    std::optional<uint32_t> ReadCount(std::size_t rowSize) const;
    platform::Result<uint32_t> Fail(std::string cause) const;

    platform::IpcWindowChannel& channel_;
    CMasterManager& master_;
    IChannelEvents* events_;
    ChannelLimits limits_;
    platform::MessageWindow window_;
    std::unique_ptr<RssSharedAreas> areas_;
    std::unique_ptr<platform::ProcessMutex> mutex_;
    platform::ProcessWindowHandle broker_ = 0;
    std::string programFolder_;
    uint32_t nextSequence_ = 0;
    std::vector<std::unique_ptr<PendingRequest>> pending_;
    // The sequences of the synchronous sends under way (nested sends stack up).
    std::vector<uint32_t> sending_;
    // Replies copied out of Rp that wait for their WM_RSS_REPLY_TAKEN, oldest first.
    struct TakenReply {
        uint32_t sequence = 0;
        std::vector<unsigned char> bytes;
    };
    std::deque<TakenReply> taken_;
    // The storage of the last reply handled, for the next one (a copy of Rp without allocating).
    std::vector<unsigned char> spareReply_;
    bool sweepArmed_ = false;
    // Since when Rq has held a withdrawn request whose message the program has not read.
    std::optional<std::chrono::steady_clock::time_point> withdrawnSince_;

    RssAccountRecord account_{};
    std::vector<_tag_OrderInfo> orders_;
    std::vector<_tag_PositionInfo> positions_;
    uint64_t positionsVersion_ = 0;
    std::vector<_tag_RelayOrderInfo> relayOrders_;
    std::vector<_tag_PositionSumInfo> sums_;
    std::map<std::string, std::unique_ptr<PriceEntry>> prices_;
};

}  // namespace rss

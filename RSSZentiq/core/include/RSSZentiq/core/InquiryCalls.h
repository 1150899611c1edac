#pragma once
// The order and position inquiry functions (FXORDERINFO, FXRELAYORDERINFO, FXPOSITIONINFO,
// FXORDERINFODETAIL) after the host's part of their call frame (the call text shown, connected,
// the caller on the active sheet, DisplayArea a reference): their arguments coded and checked,
// and the call served through the caller-cell tasks.
//
// Rules
// - Symbol, OrderNum and RelayOrderNum are trimmed; NewClose and Side are trimmed, lose their
//   full-width spaces and become their codes in "新規決済" and "売買" (an unknown text becomes
//   an empty filter, not an error); DispType is trimmed and coded in "詳細表示区分".
// - FXORDERINFODETAIL checks, in order, and the first that fails is shown and nothing is sent: an
//   empty order number, one shorter than 10 characters, one that is not among the working orders
//   (compared untrimmed), an empty DispType, an unknown DispType.
// - Serving: the cell's task takes the call (or is made); an identical pending question serves
//   it; otherwise the kept-list kinds are queued for the cell queue (after a fresh inquiry while
//   the Refresh command runs) and kind 31 is sent, or waits for its turn.
// UI thread only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"

namespace rss {

class CApiRequestTask;
class CCommWnd;
class CMasterManager;
class TaskLists;
struct TableCall;

inline constexpr std::string_view kOrderNumberMissing = "注文受付番号を入力してください。";
inline constexpr std::string_view kOrderNotWorking =
    "注文状況が未約定の注文受付番号を入力してください。";

// One call's question: its request kind, the task's argument texts, the request's payload, or
// the message that refuses it.
struct InquiryQuestion {
    uint32_t kind = 0;
    std::vector<std::string> arguments;
    std::vector<unsigned char> payload;
    std::string refusal;           // not empty: shown in a message box, nothing requested
    bool silentlyRefused = false;  // nothing requested, nothing shown
    uint32_t intervalMs = 0;       // an automatic function's refresh period; 0 for the others

    bool Refused() const { return silentlyRefused || !refusal.empty(); }
};

// An argument coded in the category (trimmed, full-width spaces removed, then its code; empty
// when the text or the category is unknown).
std::string CodeArgument(const CMasterManager& master, std::string_view category,
                         std::string_view text);

InquiryQuestion AskOrderInfo(const CMasterManager& master, std::string_view symbol,
                             std::string_view orderNumber, std::string_view newClose,
                             std::string_view side);
InquiryQuestion AskRelayOrderInfo(const CMasterManager& master, std::string_view symbol,
                                  std::string_view relayOrderNumber, std::string_view side);
InquiryQuestion AskPositionInfo(const CMasterManager& master, std::string_view symbol,
                                std::string_view side);
// With checks off (a DisplayArea that is not a reference: only the cell's task is looked up),
// the argument texts are built without the checks.
InquiryQuestion AskOrderInfoDetail(const CMasterManager& master,
                                   std::span<const _tag_OrderInfo> orders,
                                   std::string_view orderNumber, std::string_view dispType,
                                   bool checks = true);

enum class InquiryOutcome {
    Joined,       // an identical pending question serves it
    Queued,       // a kept-list kind, waiting for the cell queue
    Sent,         // its request went out
    Waiting,      // its request waits for its turn
    Dropped,      // a list is full (logged by the caller)
    NotSent,      // the request could not be sent; nothing is left pending
    CellRemoved,  // DisplayArea is not a reference: the cell's task is gone
    Unchanged     // the cell already shows the table of these arguments: nothing asked
};

// A reply-kind task (carrying its payload) into the request list and out: Sent, Waiting for its
// turn, Dropped when the list is full, NotSent (the task gone) when the send failed.
InquiryOutcome SendTableTask(TaskLists& tasks, CCommWnd& window,
                             std::unique_ptr<CApiRequestTask> task);

// Steps 6 to 9 of the call frame for a call and its question (refusals are the caller's).
InquiryOutcome ServeInquiry(TaskLists& tasks, CCommWnd& window, const TableCall& call,
                            const InquiryQuestion& question, bool refreshing);

}  // namespace rss

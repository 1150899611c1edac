#pragma once
// The order functions' bodies, after the host's own gates (connected to the program, the
// input-complete cell set when Calc calculated the call): ordering enabled, the payload filled
// and checked, the confirmation window when asked, the request sent. The caller resets the input
// cell after every body, with the request kind the result names.
//
// Rules
// - Ordering disabled: its message and nothing else (the close-designation setting has no such
//   gate).
// - All complaints of a check go into one message box; nothing is sent.
// - A confirmation window gets the call's own copies of what it shows and answers
//   AddinWindows::kConfirmed (1) when the user confirmed; any other answer sends nothing.
// - A request the channel cannot send is reported in a box with its cause (the input cell is
//   reset all the same: the user sets it again to retry); the channel says "not sent" only of a
//   request the program will never take. One the program took but closed before answering is
//   reported as of unknown outcome (kUnknownOrderResult), never as not sent.
// - Settle-all asks its questions before anything is sent: the yes/no question about the working
//   orders, then the confirmation window with the position totals; only then are the working
//   orders cancelled (kind 7, without the confirmation flag, so the settlement (kind 6) follows
//   the cancel's "OK" without asking again), or, with none, the positions settled (kind 6).
// - A cancel builds its display part (the order, the group's other legs, whether relay orders
//   belong to them) on every call, with or without the confirmation window.
// UI thread only; the bodies run one at a time (the process queues calls that arrive while one
// runs its window or box).
//
// Layer: Qt-free (RSSZentiq-core).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "RSSZentiq/core/OrderBlocks.h"
#include "RSSZentiq/core/ScreenLinkItems.h"

namespace rss {

class CCommWnd;
class CMasterManager;

inline constexpr std::string_view kOrderingDisabled =
    "注文不可能です。注文可否選択ボタンを注文可能にしてください。";
inline constexpr std::string_view kIfDoneSameSide =
    "売買：If注文とDone注文に同一売買は指定できません。";
inline constexpr std::string_view kIfDoneOcoSameSide =
    "売買：If注文とDoneOCO注文に同一売買は指定できません。";
inline constexpr std::string_view kNotSent = "注文を送信できませんでした。";

// What the bodies show and ask, on the UI thread, modally.
class OrderCallPort {
public:
    virtual ~OrderCallPort() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual int OpenScreen(const std::string& screen, const ScreenLinkItems& items) = 0;
};

struct OrderCallContext {
    const CMasterManager& master;
    CCommWnd& window;  // the kept rows, the account, the sends
    OrderCallPort& port;
    bool orderEnabled = false;
};

// UseConfirm and UseAccept as typed: "1" asks for the window, anything else does not.
struct OrderOptions {
    std::string_view useConfirm;
    std::string_view useAccept;
};

enum class OrderCallOutcome {
    Refused,       // disabled, a complaint, a shortfall, an unknown order: its box was shown
    NotConfirmed,  // the window or question was not confirmed
    Sent,
    NotSent,   // the channel could not send it (withdrawn if it got as far): its box was shown
    NotKnown,  // the program took it and closed before answering: its box says so
};

struct OrderCallResult {
    OrderCallOutcome outcome = OrderCallOutcome::Refused;
    uint32_t resetKind = 0;  // the request kind of the input cell's reset
};

OrderCallResult CallOneOrder(const OrderCallContext& context, const OneOrderArgs& args,
                             OrderOptions options);
OrderCallResult CallStreamingOrder(const OrderCallContext& context, const StreamingOrderArgs& args,
                                   std::string_view useAccept);
OrderCallResult CallQuickOrder(const OrderCallContext& context, const QuickOrderArgs& args,
                               std::string_view useAccept);
OrderCallResult CallIfDoneOrder(const OrderCallContext& context, const IfDoneArgs& args,
                                OrderOptions options);
OrderCallResult CallOcoOrder(const OrderCallContext& context, const OcoArgs& args,
                             OrderOptions options);
OrderCallResult CallIfDoneOcoOrder(const OrderCallContext& context, const IfDoneOcoArgs& args,
                                   OrderOptions options);

struct ModifyOrderArgs {
    std::string_view modification, orderNum, version, modOrderPx, modOrderAmt, modExpirationType,
        modExpirationDT;
};
// The change block and the order it changes, or the message that refuses the change.
struct ModifyOrderPlan {
    tagRSS_MODIFY_REQUEST block{};
    _tag_OrderInfo order{};
    std::string refusal;
};
ModifyOrderPlan PlanModifyOrder(const CMasterManager& master,
                                std::span<const _tag_OrderInfo> orders,
                                const ModifyOrderArgs& args);
OrderCallResult CallModifyOrder(const OrderCallContext& context, const ModifyOrderArgs& args,
                                OrderOptions options);

// The cancel list (head "1" and one entry), the display part, the confirmation screen of the
// order's composite type ("" for an unknown type: no window, not confirmed), or the refusal.
struct CancelOrderPlan {
    std::array<unsigned char, sizeof(RssCancelListHead) + sizeof(_tag_CancelOrderRequestUnit)>
        list{};
    tagRSS_CANCEL_DISPLAY display{};
    std::string screen;
    std::string ifDoneOco;
    std::string refusal;
};
CancelOrderPlan PlanCancelOrder(const CMasterManager& master,
                                std::span<const _tag_OrderInfo> orders,
                                std::span<const _tag_RelayOrderInfo> relays,
                                std::string_view orderNum, std::string_view version);
OrderCallResult CallCancelOrder(const OrderCallContext& context, std::string_view orderNum,
                                std::string_view version, OrderOptions options);

OrderCallResult CallCloseAllPositions(const OrderCallContext& context, std::string_view useCheckMsg,
                                      OrderOptions options);

// The close-designation setting: sent as request kind 33 (no order-enable gate).
OrderCallResult CallSetOpenCloseInfo(const OrderCallContext& context, std::string_view designation);
// What FXGETOPENCLOSEINFO shows for the account record: "可能(建玉指定決済)" when its
// close-designation character is "0", else "不可(オートネッティング)".
std::string OpenCloseInfoText(const RssAccountRecord& account);

}  // namespace rss

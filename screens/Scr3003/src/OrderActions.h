#pragma once
// The change and cancel actions of the working-order list (screen 3003):
// - a row's change button fetches, for a settling order, the positions it settles (a synchronous
//   order-state-history request) and opens the order change screen "2007" with the order;
// - a row's cancel button fills the action block with the order and its related legs (and the
//   positions of a settling order), asks the confirmation that its composite kind has ("2020",
//   "2022", "2024" or "2026"; none for the second leg of an OCO), and cancels on its answer 1,
//   or at once when the user switched confirmations off; the receipt of the kind follows a
//   successful reply unless the user switched receipts off;
// - "全注文取消" cancels every cancelable order the list shows in one request that names each
//   group head once, after the mass-cancel confirmation "2032"; the grid and the button stay
//   disabled until the confirmation is answered or the request has its outcome.
//
// The mass cancel hands the confirmation copies of the shown records, owned here until the next
// mass cancel, so a refresh of the list while "2032" is open leaves them intact. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXCommonLib/reply/ReplyOutcome.h"

class Scr3003Form;

class WorkingOrderActions {
public:
    explicit WorkingOrderActions(Scr3003Form& form);

    void Change(const COrderInfo& order);
    void Cancel(const COrderInfo& order);
    void CancelAll();
    void OnCloseDialog(const std::string& screenNo, int32_t result);

    // --- state, for tests ---
    bool IsMassCancel() const { return m_bMassCancel; }
    const CLinkOrderInfo& Block() const { return m_block; }
    const std::vector<COrderInfo*>& HandOverList() const { return m_handOver; }
    const std::vector<std::unique_ptr<COrderInfo>>& RequestList() const { return m_requests; }

    // The confirmation screen of a composite kind ("" for none).
    static std::string ConfirmationScreen(const std::string& compositeType);
    // The receipt screen of a single cancel of the kind.
    static std::string ReceiptScreen(const std::string& compositeType);

private:
    enum class History { Continue, Stop };
    // Fills the close conditions of the block from "reference/GetOrderStateHistory"; parent is
    // set when the reply lists a parent order. Stop only on a redirect to the maintenance page.
    History RequestOrderStateHistory(const COrderInfo& order, bool& parent);
    void AddRelatedLegs(const COrderInfo& order);
    void Submit();
    void OnCancelOutcome(const ReplyOutcome& outcome);
    void EnableList(bool enable);
    void ShowBox(const std::string& text);
    // Every order the list displays, in its arranged order.
    std::vector<COrderInfo*> DisplayedOrders() const;

    Scr3003Form& m_form;
    CLinkOrderInfo m_block;
    bool m_bMassCancel = false;
    std::vector<std::unique_ptr<COrderInfo>> m_requests;
    std::vector<std::unique_ptr<COrderInfo>> m_handOverCopies;
    std::vector<COrderInfo*> m_handOver;
};

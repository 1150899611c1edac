#pragma once
// The position panel under the quick-order rate panel: for the panel's currency pair, side by
// side, the open sell positions (left, "売建玉") and buy positions (right, "買建玉") with total
// quantity, average execution price, unrealised P/L in yen, the day's realised FX P/L and the
// swap points, revalued at every price of the pair (and of the yen conversion pair for a pair not
// quoted in yen) and reloaded when the position manager reports a change.
//
// Its three buttons close every sell position, net buy against sell positions, or close every
// buy position. A close whose positions are held by working settle orders first offers to
// cancel them and goes out once the server has confirmed the cancellation (in whichever order
// the cancel reply and its notice arrive). Each position closes what the other working settle
// orders naming it leave of it; a close that leaves lots open tells the user. Netting goes out
// as one "order/close/ContractNettingOrder", after the netting confirmation screen unless the
// user switched confirmations off and the allocation is unambiguous; sent directly, each netted
// position carries the quantity the confirmation screen would have proposed, never an empty one.
//
// The positions are the position manager's (CPositionManager), copied for the pair whenever the
// manager has reloaded its list. After an execution of the pair the order buttons stay off until
// the manager's next reload has come in (the manager reloads on the notice itself); once a cancel
// before a close is confirmed, the panel asks the manager for a reload and builds the close from
// the positions it brings, whose closable quantities the cancel has freed.
//
// The panel is a child form of the rate panel (never a screen of its own), which it knows only
// through RatePanelHost.h; the rate panel forwards font, theme and auto-netting changes and the
// price feed's quotes of its pairs. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceTick.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/records/CYakuJyoHistoryInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "PositionPanelValuation.h"
#include "QuickSplitOrder.h"
#include "RatePanelHost.h"

class CKXButton;
class CKXGrid;

class CPositionForm : public CKXFormView {
public:
    enum : int32_t {
        IDC_GRID = 20062,
        IDC_CLOSE_SELL = 15030,
        IDC_NETTING = 12022,
        IDC_CLOSE_BUY = 15031,
    };
    static constexpr int32_t kDesignWidth = 272;
    static constexpr int32_t kDesignHeight = 146;
    // Close kinds.
    static constexpr int32_t kCloseSell = 0;
    static constexpr int32_t kCloseBuy = 2;

    CPositionForm();
    ~CPositionForm() override;

    // Makes the panel as a child of the rate panel's window (no initial update).
    bool CreateForm(RatePanelHost& ratePanel);

    // --- for the rate panel ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeAutoNetting() override;
    void RemoveVodavoZeverInfo() override;
    void OnLinkDataEvent(const std::string& key) override;
    void OnLinkDataEvent(const std::string& key, void* data) override;
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;

    // Deletes the positions and clears the summary.
    void ClearPositionList();
    // Loads the pair's positions, summary and execution totals from the position manager.
    void LoadFromManager(const std::string& currencyPair);
    // Writes the summary into the grid (with the realised P/L row when withExecutions).
    void DispPositionSum(bool withExecutions);
    // Revalues the positions from one price of the pair or of the conversion pair.
    void CalcPositionHyokaSoneki(const std::string& currencyPair, const std::string& bid,
                                 const std::string& ask, const std::string& mid);
    // A quote of the pair or of the conversion pair, as the rate panel forwards it: revalues
    // the positions with its bid, ask and their mid price.
    void OnQuoteTick(const PriceTick& tick);
    // Enables or disables the three buttons (nothing but disabled with auto-netting on).
    void EnableButtons(bool enable);
    bool ButtonsEnabled() const;

    // --- agent ---
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;
    using CVodavoZeverWnd::onError;
    void onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) override;

    // --- close and netting ---
    void OnClickCloseSell();
    void OnClickCloseBuy();
    void OnClickNetting();
    // Fills m_CloseOrder for the kind: each position of the side with its closable quantity
    // (what the working settle orders naming it leave). The total lots to close (0: nothing);
    // LeftOpenLots() then gives the lots of the side the close leaves open.
    int32_t BuildCloseOrder(int32_t kind);
    int32_t LeftOpenLots() const { return m_nLeftOpenLots; }
    void BuildPositionNetting();
    // Sends the netting request; false (nothing sent) when no unit has a quantity to net.
    bool SubmitPositionNetting(CPositionNetting& netting);

    // Takes the position into the list and its side of the summary (totals added).
    void AppendPosition(std::unique_ptr<CPositionData> position);

    // --- state, for tests ---
    const std::vector<std::unique_ptr<CPositionData>>& PositionList() const {
        return m_PositionList;
    }
    CPositionSumData& PositionSum() { return m_PositionSum; }
    CYakuJyoHistorySumInfo& ExecutionSum() { return m_ExecutionSum; }
    CLinkRegisterOrderInfo& CloseOrder() { return m_CloseOrder; }
    CPositionNetting& Netting() { return m_Netting; }
    const std::vector<COrderInfo*>& CancelOrders() const { return m_CancelOrders; }
    bool IsWaitCancelAccepted() const { return m_bWaitCancelAccepted; }
    CKXGrid* Grid() const { return m_pGrid; }
    CKXButton* Button(int32_t id) const {
        return id == IDC_CLOSE_SELL ? m_pCloseSell : id == IDC_NETTING ? m_pNetting : m_pCloseBuy;
    }
    // The grid text of a table cell, rows and columns from 1 as in the table.
    std::string CellText(int32_t row, int32_t col) const;

private:
    void CreateControls();
    void LayButtonsOverGrid();
    void SetCell(int32_t row, int32_t col, const std::string& text, bool blink);
    void DispExecutionRow();
    void WriteValuationRow();
    void ClearSettleOrderLists();
    void CloseSide(int32_t kind, const std::string& settleSide);
    void SendClose();
    // Tells the user how many lots the last close left open, when it left any.
    void TellWhatStaysOpen();
    // Asks the position manager for a reload, after which the close waiting for its cancel goes
    // out.
    void ReloadBeforeClose();
    // The manager's reload that the panel waited for has come in.
    void CompleteAwaitedReload();
    // Opens the receipt screen of a single accepted close or netting, unless receipts are off.
    void OpenReceipt(const char* screenNo);
    void OnNettingListReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void AddOrderMessageText(const std::string& text);
    void ShowError(const std::string& errorCode, const std::string& errorText);
    // The failure handling every request of the panel shares: false for a good outcome. A refusal
    // brings the buttons back, runs onRefused and shows the gateway's error; a request without a
    // reply runs onUnanswered and tells the user to check the lists.
    bool HandleFailure(const ReplyOutcome& outcome, const std::function<void()>& onRefused,
                       const std::function<void()>& onUnanswered);
    void OnCloseOutcome(const ReplyOutcome& outcome);
    void OnSplitPartOutcome(const SplitPartKey& part, const ReplyOutcome& outcome);
    void OnCancelOutcome(const ReplyOutcome& outcome);
    void OnNettingOutcome(const ReplyOutcome& outcome);
    std::string PairOfProduct(const std::string& productId) const;
    bool IsOneOfTheCancelledOrders(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) const;
    QWidget* MessageOwner() const;

    RatePanelHost* m_pRatePanel = nullptr;
    CLinkRegisterOrderInfo m_CloseOrder;
    std::vector<COrderInfo*> m_CancelOrders;       // owned copies
    std::vector<COrderInfo*> m_OtherSettleOrders;  // owned copies
    int32_t m_nCloseKind = -1;
    bool m_bWaitCancelAccepted = false;
    // The cancel's notice came before its reply: the reply goes on at once.
    bool m_bCancelAcceptedEarly = false;
    bool m_bCancelPending = false;
    int32_t m_nLeftOpenLots = 0;  // of the side, after the last BuildCloseOrder
    // Owned copies of the pair's positions; the summary's side lists point at them.
    std::vector<std::unique_ptr<CPositionData>> m_PositionList;
    CPositionSumData m_PositionSum;
    CPositionNetting m_Netting;
    CYakuJyoHistorySumInfo m_ExecutionSum;
    CKXGrid* m_pGrid = nullptr;
    CKXButton* m_pCloseSell = nullptr;
    CKXButton* m_pNetting = nullptr;
    CKXButton* m_pCloseBuy = nullptr;
    // The order buttons come back with the manager's next reload (after an execution or a
    // cancel); with m_bCloseAfterReload the close waiting for its cancel goes out then.
    bool m_bAwaitingReload = false;
    bool m_bCloseAfterReload = false;
    void PositionsChanged() { m_valuation.PositionsChanged(); }
    PositionPanelValuation m_valuation;
    bool m_bNoticesRegistered = false;
};

// The open-position list's actions on positions: "決済" through an order screen, "全決済" through
// the all-settlement confirmation and order/DoAllSettlementOrder, "建玉整理" through the netting
// confirmation and order/close/ContractNettingOrder, and the replies of both requests.

#include <QComboBox>
#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/positions/ContractNettingRequest.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3004Form.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

// Added to the failure handling of both requests. After a timeout the form cannot tell whether the
// order went through, so the text sends the user to the order and position lists.
constexpr const char* kTimeoutLine3004 = "注文一覧または建玉一覧をご確認ください。";
constexpr int32_t kDialogMode = 3;

// Tests the last three characters: "USD/JPY" gives true, "EUR/USD" false. The length test must
// come first, because size() - 3 would wrap round on a shorter string.
bool QuotedInYen(const std::string& pair) {
    return pair.size() >= 3 && pair.compare(pair.size() - 3, 3, "JPY") == 0;
}

}  // namespace

// The form itself owns the box when it has no parent window. The const_cast is needed because the
// method is const and the box takes a non-const owner.
QWidget* Scr3004Form::MessageOwner() const {
    return GetParentWnd() ? GetParentWnd() : const_cast<Scr3004Form*>(this);
}

void Scr3004Form::ShowMessage(const std::string& text) {
    KXMessageBox(MessageOwner(), text, std::string(), platform::ui::kMessageBoxOk);
}

void Scr3004Form::ShowCode(const char* code) {
    ShowMessage(MasterManager()->GetErrorMessage(code));
}

// Stamps the row with the server time from the master manager, not the clock of the PC.
void Scr3004Form::AddOrderMessage(const std::string& text) {
    tagOrderMsgInfo row;
    row.strDateTime = MasterManager()->GetServerTimeString();
    row.strMessage = text;
    AddOrderMsgDataFromScreen(&row, kOrderMsgShowNoChange);
}

// --- "決済"
// ----------------------------------------------------------------------------------------

void Scr3004Form::OnClickSettle() {
    // currentIndex() is -1 while no method is chosen. This is tested before the rows are read, so
    // 7077 is shown even when nothing is ticked.
    const int method = m_pMethodCombo->currentIndex();
    if (method < 0) {
        ShowCode("7077");
        return;
    }
    // Owns copies of the ticked positions and lives on this stack frame, so it is valid only until
    // OnClickSettle returns.
    CLinkPositionInfo block;
    std::string firstPair;
    std::string firstSide;
    bool mismatch = false;
    const int rows = m_pList->GetBodyRows();
    for (int row = 0; row < rows && !mismatch; ++row) {
        std::vector<const CPositionData*> positions;
        std::string pair;
        std::string side;
        if (m_bSingleView) {
            const std::string index = m_pList->GetCellValue(row, kColIndex);
            // The hidden index cell, not the row number, leads from a grid row to its entry in
            // m_set. An empty cell has to be skipped here, since strtoul would read it as 0 and
            // pick the first position.
            if (m_pList->GetCellValue(row, kColCheck) != "1" || index.empty())
                continue;
            const std::size_t at = std::strtoul(index.c_str(), nullptr, 10);
            if (at >= m_set.positions.size())
                continue;
            const CPositionData& position = *m_set.positions[at];
            pair = position.currencyPair;
            side = position.buySellType;
            positions.push_back(&position);
        } else {
            const std::string index = m_pList->GetCellValue(row, kSumColIndex);
            if (m_pList->GetCellValue(row, kSumColCheck) != "1" || index.empty())
                continue;
            const std::size_t at = std::strtoul(index.c_str(), nullptr, 10);
            // An index beyond the current set is passed over like an unticked row.
            if (at >= m_set.sums.size())
                continue;
            const CPositionSumData& sum = *m_set.sums[at];
            pair = sum.currencyPair;
            // In this view the side is the cell's text, in the single view it is the position's
            // side code. The two forms never meet, as one click reads rows of one view only.
            side = m_pList->GetCellValue(row, kSumColSide);
            for (const CPositionData* position :
                 side == "買" ? sum.buyPositions : sum.sellPositions) {
                // A summary row stands for several positions, and those with no orderable amount
                // left are dropped. The row still counts for the pair and side comparison below,
                // even if it adds no position.
                if (position->possibleOrderAmount > 0)
                    positions.push_back(position);
            }
        }
        // The first ticked row sets the pair and side that later rows must match. USD/JPY buy
        // followed by USD/JPY sell is a mismatch, as is USD/JPY buy followed by EUR/USD buy.
        if (firstPair.empty() && firstSide.empty()) {
            firstPair = pair;
            firstSide = side;
        } else if (pair != firstPair || side != firstSide) {
            mismatch = true;
            break;
        }
        for (const CPositionData* position : positions) {
            auto copy = std::make_unique<CPositionData>();
            copy->DataCopy(*position);
            block.positions.push_back(std::move(copy));
        }
    }
    // Tested before the mismatch, so 7079 wins when both hold: a first summary row without
    // orderable positions followed by a row of the other side leaves the block empty and mismatch
    // set.
    if (block.positions.empty()) {
        ShowCode("7079");
        return;
    }
    if (mismatch) {
        ShowCode("7080");
        return;
    }
    // The combo item carries the number of the order screen as its data; an item with 2001 opens
    // screen "2001".
    const int32_t screen = m_pMethodCombo->itemData(method).toInt();
    // The order screen takes the block and the parent order while it opens; withdrawn when the
    // call returns, so a screen that did not take them leaves nothing of this stack frame in the
    // link store, and no parent order for the next position list to open with.
    ScopedLinkText parentNo(*this, "LINK_PARENT_ORDERNO", m_strParentOrderNo);
    ScopedLinkText parentDate(*this, "LINK_PARENT_ORDERDATE", m_strParentOrderDate);
    // Declared after block, so it is destroyed first and the link item is withdrawn while the
    // block still exists.
    ScopedLinkHandOver handOver(*this, "LINK_POSITION_INFO", &block);
    OpenScreen(std::to_string(screen), std::string());
}

// --- "全決済"
// --------------------------------------------------------------------------------------

void Scr3004Form::OnClickSettleAll() {
    // Works on the whole of m_set.sums. Neither the tick marks nor the rows in the grid are
    // consulted.
    if (m_set.sums.empty()) {
        ShowCode("1001");
        return;
    }
    // The member outlives the click, so without clearing it the sums of an earlier click would be
    // handed over again.
    m_AllSettlement.ClearAll();
    for (const auto& sum : m_set.sums) {
        auto copy = std::make_unique<CPositionSumData>();
        copy->DataCopy(*sum);
        // The position lists are assigned separately from DataCopy. They hold plain pointers, so
        // the copied sum refers to the same position objects as m_set and does not own them.
        copy->buyPositions = sum->buyPositions;
        copy->sellPositions = sum->sellPositions;
        m_AllSettlement.positionSums.push_back(std::move(copy));
    }
    // Blocks a second all-settlement while one is under way. From here each way out has to give
    // the button back: leaving the confirmation, a failed send, a reply, a timeout or an error.
    Button(kIdSettleAll)->setEnabled(false);
    ScopedLinkText accept(*this, "ORDER_CONFIRM_ACCEPT", "1");
    ScopedLinkHandOver handOver(*this, "LINK_POSITIONSUM_INFO", &m_AllSettlement);
    OpenDialog("2028", std::string(), kDialogMode);
}

void Scr3004Form::OnCloseDialog(const std::string& screenNo, int32_t result) {
    if (screenNo == "2028") {
        if (result == 1) {
            // Passing the form makes its own onReply, onTimeout and onError the receivers. If
            // nothing was sent no reply will follow, so the button is released here; otherwise it
            // stays disabled until the outcome arrives.
            const OrderSubmitResult sent = SubmitCloseAllPositionOrderRequest_Imp(this);
            if (!sent.sent)
                Button(kIdSettleAll)->setEnabled(true);
        } else {
            Button(kIdSettleAll)->setEnabled(true);
        }
    } else if (screenNo == "2030") {
        if (result == 1)
            SendNettingOrder();
    } else if (screenNo == "2029") {
        // The receipt returns the number of the screen to go to. Results other than 3006 leave the
        // user where they are.
        if (result == 3006)
            ActiveScreen("3006", std::string());
    } else if (screenNo == "2031") {
        // Unlike receipt 2029, this one goes to 3006 by default: 3004 activates the position list,
        // 1 does nothing, and another value such as 0 activates 3006.
        if (result == 3004)
            ActiveScreen("3004", std::string());
        else if (result != 1)
            ActiveScreen("3006", std::string());
    }
}

// The all-settlement request goes to the form's own callbacks
// (SubmitCloseAllPositionOrderRequest_Imp).
void Scr3004Form::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                          const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) {
    CKXFormView::onReply(reply, request, user);
    OnSettleAllOutcome(ReadReplyOutcome(reply, request));
}

void Scr3004Form::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                            void* user) {
    CVodavoZeverWnd::onTimeout(request, user);
    // There is no reply to read after a timeout, so the outcome is filled in by hand and then
    // takes the same path as a reply.
    ReplyOutcome outcome;
    outcome.kind = ReplyKind::Timeout;
    outcome.request = request;
    OnSettleAllOutcome(outcome);
}

void Scr3004Form::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                          const kxl::ErrorInfo& error, void* user) {
    CKXFormView::onError(request, error, user);
    Button(kIdSettleAll)->setEnabled(true);
}

void Scr3004Form::onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) {
    CKXFormView::onError(agent, error);
    // This overload reports an error of the agent, not of one request, so the button is checked
    // for existence before it is enabled.
    if (CKXButton* b = Button(kIdSettleAll))
        b->setEnabled(true);
    showError(error);
}

void Scr3004Form::OnSettleAllOutcome(const ReplyOutcome& outcome) {
    // A cancelled request returns before any control is touched or any message is shown.
    if (outcome.kind == ReplyKind::Canceled)
        return;
    Button(kIdSettleAll)->setEnabled(true);
    if (outcome.IsGood()) {
        // Announced before the receipt setting is looked at, so the positions are refreshed even
        // for users who have receipts turned off.
        PositionManager()->OnPositionsChanged();
        if (LoginInfoManager()->IsOrderAcceptNotUse())
            return;
        ScopedLinkText buttons(*this, "ORDER_RECEPTYON_BTN_TYPE", "1");
        OpenDialog("2029", std::string(), kDialogMode);
        return;
    }
    // Only a refusal is written to the order messages. A timeout is no proof of refusal and is
    // left to HandleReplyFailure.
    if (outcome.kind == ReplyKind::Ng)
        AddOrderMessage("全ポジション決済の受付にエラーが発生しました。");
    ReplyFailureScreen screen;
    screen.box = [this](const std::string& text) { ShowMessage(text); };
    screen.timeoutLine = kTimeoutLine3004;
    HandleReplyFailure(outcome, screen);
}

// --- "建玉整理"
// ------------------------------------------------------------------------------------

void Scr3004Form::OnClickNetting() {
    // Units and totals are appended and summed below, so leftovers from an earlier click would end
    // up in this netting.
    m_Netting.ClearItem();
    bool mismatch = false;
    std::size_t lastBuyCount = 0;
    std::size_t lastSellCount = 0;
    // Turns one position into a netting unit and files it by side: code "3" goes to the buys, any
    // other code to the sells. The orderable amount is added to that side's total.
    const auto addUnit = [this](const CPositionData& position) {
        auto unit = std::make_unique<CPositionNettingUnit>();
        unit->DataCopy(position);
        // Profit in a foreign quote currency is converted to yen: for EUR/USD the quote currency
        // USD leads to the master row USD/JPY. For yen pairs, or when that row is not found,
        // baseSpotPl stays as DataCopy left it.
        if (!QuotedInYen(position.currencyPair) && !position.quoteCurrency.empty()) {
            if (const tagMASTER_INFO* conversion =
                    MasterManager()->GetCurrencyInfo(position.quoteCurrency + "/JPY"))
                unit->baseSpotPl = CalcKessaiTsukaHyokaSonekiKIN_Imp(unit.get(), conversion);
        }
        if (position.buySellType == "3") {
            m_Netting.buyNettingTotal += position.possibleOrderAmount;
            m_Netting.buyUnits.push_back(std::move(unit));
        } else {
            m_Netting.sellNettingTotal += position.possibleOrderAmount;
            m_Netting.sellUnits.push_back(std::move(unit));
        }
    };
    const int rows = m_pList->GetBodyRows();
    for (int row = 0; row < rows && !mismatch; ++row) {
        if (m_bSingleView) {
            const std::string index = m_pList->GetCellValue(row, kColIndex);
            if (m_pList->GetCellValue(row, kColCheck) != "1" || index.empty())
                continue;
            const std::size_t at = std::strtoul(index.c_str(), nullptr, 10);
            if (at >= m_set.positions.size())
                continue;
            const CPositionData& position = *m_set.positions[at];
            // nettingText doubles as the memory of the first ticked pair. A row with another pair
            // stops the loop, and the half-filled m_Netting is then refused below instead of being
            // handed over.
            if (!m_Netting.nettingText.empty() && m_Netting.nettingText != position.currencyPair) {
                mismatch = true;
                break;
            }
            m_Netting.nettingText = position.currencyPair;
            addUnit(position);
        } else {
            const std::string index = m_pList->GetCellValue(row, kSumColIndex);
            if (m_pList->GetCellValue(row, kSumColCheck) != "1" || index.empty())
                continue;
            const std::size_t at = std::strtoul(index.c_str(), nullptr, 10);
            if (at >= m_set.sums.size())
                continue;
            const CPositionSumData& sum = *m_set.sums[at];
            if (!m_Netting.nettingText.empty() && m_Netting.nettingText != sum.currencyPair) {
                mismatch = true;
                break;
            }
            m_Netting.nettingText = sum.currencyPair;
            const bool buys = m_pList->GetCellValue(row, kSumColSide) == "買";
            const auto& positions = buys ? sum.buyPositions : sum.sellPositions;
            (buys ? lastBuyCount : lastSellCount) = positions.size();
            for (const CPositionData* position : positions)
                addUnit(*position);
        }
    }
    // The single view counts the ticked positions, the summary view the positions behind the
    // ticked row of each side.
    const std::size_t buys = m_bSingleView ? m_Netting.buyUnits.size() : lastBuyCount;
    const std::size_t sells = m_bSingleView ? m_Netting.sellUnits.size() : lastSellCount;
    const char* refusal = nullptr;
    // The mismatch comes first because the loop stopped early and the counts are incomplete. Then,
    // as buys/sells: 0/2 gives 7087, 0/0 gives 7091, 1/0 gives 7088 and 2/2 gives 7089. One
    // against many passes either way, so 1/3 and 3/1 go on to the confirmation.
    if (mismatch)
        refusal = "7086";
    else if (buys == 0 && sells > 0)
        refusal = "7087";
    else if (buys == 0)
        refusal = "7091";
    else if (sells == 0)
        refusal = "7088";
    else if (buys > 1 && sells > 1)
        refusal = "7089";
    if (refusal != nullptr) {
        ShowCode(refusal);
        return;
    }
    ScopedLinkText origin(*this, "POSITIONNETTING_POSLIST_QUICK", "1");
    ScopedLinkText layout(*this, "POSITIONNETTING_REGISTER_ACCEPT", "1");
    // Hands over the member itself, not a local block as in OnClickSettle, because
    // SendNettingOrder builds the request from m_Netting after the confirmation has closed.
    ScopedLinkHandOver handOver(*this, "LINK_POSITION_NETTING", &m_Netting);
    OpenDialog("2030", std::string(), kDialogMode);
}

void Scr3004Form::SendNettingOrder() {
    const kxl::RefCountedPtr<kxl::MappedMessage> message = MakeContractNettingRequest(m_Netting);
    if (!message)
        return;
    // The reply comes back through this lambda. The form's own onReply ends in OnSettleAllOutcome
    // and would treat a netting reply as an all-settlement.
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnNettingOutcome(outcome); }, true);
}

// The counterpart of OnSettleAllOutcome, with two differences: there is no button to release, and
// the receipt opens whatever the receipt setting says.
void Scr3004Form::OnNettingOutcome(const ReplyOutcome& outcome) {
    if (outcome.kind == ReplyKind::Canceled)
        return;
    if (outcome.IsGood()) {
        PositionManager()->OnPositionsChanged();
        ScopedLinkText buttons(*this, "ORDER_RECEPTYON_BTN_TYPE", "2");
        OpenDialog("2031", std::string(), kDialogMode);
        return;
    }
    // m_Netting still holds the pair of the request, so the line starts with it, for example
    // "USD/JPY".
    if (outcome.kind == ReplyKind::Ng)
        AddOrderMessage(m_Netting.nettingText + " 建玉整理登録の受付にエラーが発生しました。");
    ReplyFailureScreen screen;
    screen.box = [this](const std::string& text) { ShowMessage(text); };
    screen.timeoutLine = kTimeoutLine3004;
    HandleReplyFailure(outcome, screen);
}

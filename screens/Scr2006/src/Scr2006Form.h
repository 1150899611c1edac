#pragma once
// Screen "2006", the quick-order rate panel: one currency pair with its live bid and ask on two
// large rate buttons, the quoted amounts, the spread, the day's high and low, a quantity entry
// with preset buttons, a new/close choice and, below, the collapsible position panel
// (CPositionForm) with the pair's open positions.
//
// A click on the bid side sells and a click on the ask side buys at market at once (no
// confirmation screen): a new order, or with 決済 a closing order against the panel's positions
// of the other side, oldest first. A quantity above the product's maximum goes out as several
// orders (QuickSplitOrder.h). While an order is in flight the rate buttons are disabled; they
// come back when the position panel has reloaded the positions after the order's execution, on
// any failure, and in any case after the awaited notice has not come for
// SetOrderNoticeWaitMs (so a lost notice never leaves the panel unusable).
//
// While the real-time service is stopped the rate buttons show no price and cannot order: the
// prices they would show could be stale.
//
// A panel hosted by the rate board (BoardHostedPanel.h) shows only the rate area and, on a
// click, opens the user's order screen with the pair, side and price instead of ordering.
//
// The form owns its parts: the price figures (RateDisplay.h), the quantity entry
// (QuickQtyEntry.h), the sending of its orders and what their outcomes do (QuickOrderSender.h) and
// the wait for an order's notices (OrderNoticeWait.h); the position panel knows it only through
// RatePanelHost.h. Its requests carry their continuations; its prices come from the price feed.
// UI thread only.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "OrderNoticeWait.h"
#include "QuickOrderSender.h"
#include "QuickQtyEntry.h"
#include "QuickSplitOrder.h"
#include "RateDisplay.h"
#include "RatePanelHost.h"

class CKXButton;
class CKXMaskedEdit;
class CKXRadioButton;
class CKXStatic;
class CPositionForm;
class QComboBox;
class QuickRateButton;

class Scr2006Form : public CKXFormView, public BoardHostedPanel, public RatePanelHost {
public:
    // Control ids of the panel.
    enum : int32_t {
        IDC_CHART = 15010,
        IDC_CURRENCY = 12030,
        IDC_ORDER_SETTING = 15011,
        IDC_NEW_ORDER = 15024,
        IDC_CLOSE_ORDER = 15025,
        IDC_KIND_MARK = 15023,
        IDC_HIGH = 15019,
        IDC_LOW = 15020,
        IDC_BID_AMOUNT = 15013,
        IDC_BID = 15014,
        IDC_ASK_AMOUNT = 15015,
        IDC_ASK = 15016,
        IDC_SPREAD = 15017,
        IDC_QTY_LABEL = 15021,
        IDC_QTY = 15008,
        IDC_QTY_SPIN = 15009,
        IDC_QTY_MODE = 15026,
        IDC_QTY_PRESET1 = 15027,
        IDC_POSITION_BAR = 15012,
    };
    static constexpr int32_t kDesignWidth = 272;
    static constexpr int32_t kDesignHeight = 170;
    static constexpr int32_t kHostedDesignHeight = 114;

    Scr2006Form();
    ~Scr2006Form() override;

    // Makes the form and its controls as a visible child of parent (no initial update).
    bool CreateForm(QWidget* parent);

    // --- BoardHostedPanel ---
    CKXFormView* Form() override { return this; }
    void SetBoardHosted(int32_t hosted) override { m_bBoardHosted = hosted; }
    int32_t IsBoardHosted() const override { return m_bBoardHosted; }
    void SetSkipPriceRequest(int32_t skip) override { m_bSkipPriceRequest = skip; }
    const std::string& GetCurrencyPair() const override { return m_strCurrencyPair; }
    void ClearCurrencyPair() override;
    QComboBox* GetCodeCombo() const override { return m_pCombo; }
    void ResetFontEntry() override { m_bFontReset = true; }
    platform::ui::Rect GetPanelDesignRect() const override { return m_rcPanelDesign; }

    // --- screen framework ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void OnSelchangeCodeCombo(const std::string& currencyPair) override;
    using CKXFormView::OnSelchangeCodeCombo;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeCurrencyList() override;
    void OnChangeAutoNetting() override;
    void OnOrderQtyButtonChange() override;
    void onRealTimeServiceStarted() override;
    // The price feed's prices stopped being current, or are current again. While they are not,
    // the panel shows no price and the spread "-", and ignores its price buttons, as while the
    // real-time service is stopped; once they are, the next quote fills it again, and a panel of
    // its own asks for its pair's latest price at once (a panel on the rate board gets it from
    // the board).
    void OnPricesCurrent(bool current);
    void SaveScreenData(const std::string& iniPath, const std::string& section) override;
    bool LoadScreenData(const std::string& iniPath, const std::string& section) override;
    bool LoadScreenActiveData(int32_t active) override;
    void OnLinkDataEvent(const std::string& /*key*/) override {}
    using CKXFormView::OnLinkDataEvent;
    void OnOpenScreenAfter() override;
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;
    void RemoveVodavoZeverInfo() override;
    void TradingSessionStatus(const std::string& status) override;
    void UpdatePriceInfo(const std::vector<CPriceInfo>& prices) override;

    // --- agent ---
    void onRealTimeServiceStarted(kxl::VodavoZever* agent, bool started) override;
    void onRealTimeServiceStopped(kxl::VodavoZever* agent, const kxl::ErrorInfo* error) override;
    // The panel's requests carry their continuations; an error that still reaches the panel's
    // own callback is taken for a single order's.
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;
    using CVodavoZeverWnd::onError;

    // --- one-click orders ---
    void OnClickBid();
    void OnClickAsk();
    // Enables or disables the four rate buttons (and the position panel's three buttons when the
    // account does not net automatically). Nothing on a board-hosted panel. Disabling arms the
    // notice wait; enabling ends it.
    void EnableOrderButtons(bool enable) override;
    // Sends the order as parts of at most the pair's maximum quantity through sender (the panel
    // or the position panel); each part's outcome goes to onPart. m_nOrderQty holds the total.
    void SendSplitOrders(CVodavoZeverWnd* sender, const CLinkRegisterOrderInfo& order,
                         SplitPartOutcome onPart) override;
    // A split part's answer, from this form or from the position panel: records it (a refused
    // part also in the order messages; a part without a reply is unknown and is not reported as
    // refused) and, once every part is answered, opens the mass-order receipt (always when a part
    // was refused or is unknown; after acceptances only when receipts are in use). False when
    // the key names no open part.
    bool AnswerSplitPart(const SplitPartKey& part, const std::string& orderId,
                         SplitPartResult result) override;
    bool IsSplitOrder() const;

    // The wait for an order's notices after which the rate buttons come back (default 30 s).
    static void SetOrderNoticeWaitMs(int32_t milliseconds);

    // --- state, for the position panel and tests ---
    CPositionForm* GetPositionForm() const { return m_pPositionForm; }
    int32_t GetOrderQty() const { return m_sender.OrderQty(); }
    void SetOrderQty(int32_t quantity) override { m_sender.SetOrderQty(quantity); }
    // --- RatePanelHost ---
    QWidget* PanelWindow() override { return this; }
    QWidget* PanelFrame() override { return GetParentWnd(); }
    QuickSplitBook& SplitBook() { return m_sender.SplitBook(); }
    CLinkRegisterOrderInfo& OrderInfo() { return m_OrderInfo; }
    bool IsShowPosition() const { return m_bShowPosition; }
    bool IsRealTimeStopped() const { return m_rates.IsStopped(); }
    int32_t GetOrderKind() const { return m_nOrderKind; }
    void SetOrderKind(int32_t kind);
    void SetQuantityText(const std::string& text);
    std::string GetQuantityText() const;
    QuickRateButton* RateButton(int32_t id) const;
    const std::string& GetHighText() const;
    const std::string& GetLowText() const;
    const std::string& GetBid() const { return m_rates.Bid(); }
    const std::string& GetAsk() const { return m_rates.Ask(); }
    // The pair of the yen conversion ("USD/JPY" for EUR/USD with positions); empty when none.
    std::string ConversionPair() const;
    // The pairs the panel subscribed, for tests.
    const std::vector<std::string>& Subscriptions() const { return m_subscribed; }
    void TogglePositionPanel();
    bool IsKindMarkShown() const;
    bool IsOrderButtonsEnabled() const;

private:
    void CreateControls();
    void LayoutRateButtons();
    void SetRateButtonImages(int32_t fontEntry);
    void SetBottomBarImage();
    void ResizeForFont();
    void ApplyHostedHighLowFont();
    double SizeFactor() const;
    void SubscribeCurrency(const std::string& pair, bool on);
    // A tick of a subscribed pair: the pair's own prices, and every quote to the position panel.
    void OnPriceTick(const PriceTick& tick);
    void RequestLatestPrice();
    void RefillPositionPanel();
    void SetFrameCaption();
    void OnClickSide(const std::string& side);
    void SendQuickOrder(const std::string& side);
    std::string MakeQuickOrderInfo();
    std::string CheckQuickOrderInfo();
    void OnClickChart();
    void OnClickOrderSetting();
    void OnOrderNoticeWaitOver();
    void OnLatestPriceOutcome(const ReplyOutcome& outcome);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Controls (children of the form).
    CKXButton* m_pChart = nullptr;
    QComboBox* m_pCombo = nullptr;
    CKXButton* m_pOrderSetting = nullptr;
    CKXRadioButton* m_pNewOrder = nullptr;
    CKXRadioButton* m_pCloseOrder = nullptr;
    CKXStatic* m_pKindMark = nullptr;
    CKXStatic* m_pHigh = nullptr;
    CKXStatic* m_pLow = nullptr;
    QuickRateButton* m_pBidAmount = nullptr;
    QuickRateButton* m_pBid = nullptr;
    QuickRateButton* m_pAskAmount = nullptr;
    QuickRateButton* m_pAsk = nullptr;
    QuickRateButton* m_pSpread = nullptr;
    CKXStatic* m_pQtyLabel = nullptr;
    CKXMaskedEdit* m_pQty = nullptr;
    QuickQtySpin* m_pQtySpin = nullptr;
    CKXButton* m_pQtyMode = nullptr;
    std::vector<CKXButton*> m_qtyPresets;
    CKXButton* m_pPositionBar = nullptr;

    std::string m_strCurrencyPair;
    RateDisplay m_rates{m_strCurrencyPair};
    QuickQtyEntry m_qtyEntry{*this, IDC_QTY_LABEL, m_bBoardHosted};
    CPositionForm* m_pPositionForm = nullptr;  // child window; null when board-hosted
    int32_t m_bBoardHosted = 0;
    int32_t m_bSkipPriceRequest = 0;
    bool m_bShowPosition = false;
    bool m_bFontSizeMode = false;
    bool m_bFontReset = false;
    int32_t m_nOrderKind = -1;
    int32_t m_bFocusFirst = 1;
    int32_t m_bTabMove = 0;
    platform::ui::Rect m_rcPanelDesign{0, 0, kDesignWidth, kDesignHeight};

    CLinkRegisterOrderInfo m_OrderInfo;
    CLinkPositionInfo m_ClosePicks;
    QuickOrderSender m_sender{*this, m_OrderInfo, m_strCurrencyPair,
                              [this](bool enable) { EnableOrderButtons(enable); }};
    OrderNoticeWait m_OrderNoticeWait{[this] { OnOrderNoticeWaitOver(); }};
    std::vector<std::string> m_subscribed;
    std::string m_strSubscribedConversion;
    // The price feed's ticks of each subscribed pair, in the order of m_subscribed. Last, so
    // they end first.
    std::vector<std::pair<std::string, PriceSubscription>> m_priceTicks;
    // Prices that are not current are shown as none (OnPricesCurrent).
    PriceSubscription m_pricesCurrent =
        PriceFeed().WatchCurrent([this](bool current) { OnPricesCurrent(current); });
};

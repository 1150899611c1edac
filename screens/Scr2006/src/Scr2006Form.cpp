/*
 * Runs a quick-order panel for one currency pair: it shows the live quote and turns a click on a
 * bid or ask button into an order. Prices come from the reply to RequestLatestPrice and from the
 * ticks taken in SubscribeCurrency, and go through m_rates to the buttons and on to the position
 * panel. A click runs through OnClickSide, SendQuickOrder and the make and check steps before
 * m_sender sends m_OrderInfo. A change of pair unsubscribes the old pair first and refills the
 * position panel before subscribing the new one. On the board there is no position panel, and a
 * click opens an order screen instead.
 */
#include "Scr2006Form.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "CPositionForm.h"
#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/forms/OrderFormSteps.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/CurrencyPairUtil.h"
#include "KXBizManager/popup/OrderLogText.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/startup/InitRetry.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/bridge/LatestPriceCover.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXCommonLib/theme/FontManager.h"
#include "QuickOrderMath.h"
#include "QuickOrderSender.h"
#include "QuickRateButton.h"
#include "RatePanelReplies.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/Text.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr const char* kSideSell2006 = "1";
constexpr const char* kSideBuy2006 = "3";
constexpr const char* kCaptionBid = "買気配";
constexpr const char* kCaptionAsk = "売気配";

// Rate-button picture indexes for font entry f (rise, unchanged, fall).
struct RateImages {
    int32_t rise, unchanged, fall;
};
// Each font entry has its own block of 20 picture numbers, and a negative entry counts as 0: the
// bid button at entry 2 gets 342, 344 and 346. Amount labels use the odd numbers and price buttons
// the even ones. The default branch serves the ask button, so another id passed here would get the
// ask pictures.
RateImages RateImagesOf(int32_t id, int32_t fontEntry) {
    const int32_t b = 20 * std::max(0, fontEntry);
    switch (id) {
        case Scr2006Form::IDC_BID_AMOUNT:
            return {b + 301, b + 303, b + 305};
        case Scr2006Form::IDC_BID:
            return {b + 302, b + 304, b + 306};
        case Scr2006Form::IDC_ASK_AMOUNT:
            return {b + 307, b + 309, b + 311};
        default:
            return {b + 308, b + 310, b + 312};
    }
}

bool ContainsJpy(const std::string& pair) {
    return pair.find("JPY") != std::string::npos;
}

template <typename T>
T* Make2006(QWidget* parent, int32_t id, platform::ui::Rect rect) {
    // The Qt parent deletes its child controls, so the panel keeps plain pointers to them and its
    // destructor frees none of them.
    auto* control = new T(parent);
    platform::ui::SetControlId(control, id);
    control->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    return control;
}

}  // namespace

void Scr2006Form::SetOrderNoticeWaitMs(int32_t milliseconds) {
    OrderNoticeWait::SetWaitMs(milliseconds);
}

Scr2006Form::Scr2006Form() {
    m_OrderInfo.ClearAll();
}

Scr2006Form::~Scr2006Form() {
    // The teardown while this class's overrides still run: topics, link keys and notices.
    OnDestroy();
    // The position panel got this object as its host in CreateForm, so it is deleted while the
    // host's members still exist.
    delete m_pPositionForm;
    m_pPositionForm = nullptr;
    m_ClosePicks.ClearAll();
}

// On false no control has been created. OnInitialUpdate uses the controls without testing them, so
// it may run only after a true result.
bool Scr2006Form::CreateForm(QWidget* parent) {
    if (!Create(parent, platform::ui::Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    CreateControls();
    return true;
}

void Scr2006Form::CreateControls() {
    using platform::ui::Rect;
    // The rectangles are in unscaled design pixels. They set the sizes, but not always the final
    // places: LayoutRateButtons moves the two price buttons, and the board layout has its own
    // positions.
    m_pChart = Make2006<CKXButton>(this, IDC_CHART, Rect{1, 2, 19, 20});
    m_pCombo = Make2006<QComboBox>(this, IDC_CURRENCY, Rect{22, 2, 106, 20});
    m_pOrderSetting = Make2006<CKXButton>(this, IDC_ORDER_SETTING, Rect{109, 2, 127, 20});
    m_pNewOrder = Make2006<CKXRadioButton>(this, IDC_NEW_ORDER, Rect{130, 2, 175, 20});
    m_pNewOrder->SetWindowText("新規");
    m_pNewOrder->SetGroupStart(true);
    m_pCloseOrder = Make2006<CKXRadioButton>(this, IDC_CLOSE_ORDER, Rect{177, 2, 222, 20});
    m_pCloseOrder->SetWindowText("決済");
    m_pKindMark = Make2006<CKXStatic>(this, IDC_KIND_MARK, Rect{227, 2, 237, 20});
    m_pKindMark->SetWindowText("*");
    m_pHigh = Make2006<CKXStatic>(this, IDC_HIGH, Rect{0, 27, 120, 43});
    m_pLow = Make2006<CKXStatic>(this, IDC_LOW, Rect{152, 27, 272, 43});
    m_pLow->SetAlignment(CKXStatic::kAlignRight);
    // The figures fill their rectangles: the form under them is not repainted with them.
    for (CKXStatic* figure : {m_pHigh, m_pLow})
        figure->setAttribute(Qt::WA_OpaquePaintEvent);
    m_pBidAmount = Make2006<QuickRateButton>(this, IDC_BID_AMOUNT, Rect{0, 47, 134, 69});
    m_pBidAmount->SetWindowText("数量 : ");
    m_pBidAmount->SetTextAlign(CKXButton::kAlignLeft);
    m_pBid = Make2006<QuickRateButton>(this, IDC_BID, Rect{115, 102, 249, 164});
    m_pBid->SetWindowText(kCaptionBid);
    m_pAskAmount = Make2006<QuickRateButton>(this, IDC_ASK_AMOUNT, Rect{137, 47, 271, 69});
    m_pAskAmount->SetWindowText(" : 数量");
    m_pAskAmount->SetTextAlign(CKXButton::kAlignRight);
    m_pAsk = Make2006<QuickRateButton>(this, IDC_ASK, Rect{205, 102, 339, 164});
    m_pAsk->SetWindowText(kCaptionAsk);
    m_pSpread = Make2006<QuickRateButton>(this, IDC_SPREAD, Rect{116, 87, 154, 109});
    m_pSpread->SetWindowText("99");
    m_pQtyLabel = Make2006<CKXStatic>(this, IDC_QTY_LABEL, Rect{13, 134, 53, 152});
    m_pQtyLabel->SetWindowText("数量");
    m_pQty = Make2006<CKXMaskedEdit>(this, IDC_QTY, Rect{56, 134, 100, 152});
    // The spin reports just a step up or down; the quantity entry works out the new quantity, as
    // it does for the Up and Down keys in eventFilter.
    m_pQtySpin = new QuickQtySpin(this, [this](int32_t delta) { m_qtyEntry.Step(delta); });
    platform::ui::SetControlId(m_pQtySpin, IDC_QTY_SPIN);
    m_pQtySpin->setGeometry(101, 134, 13, 18);
    m_pQtyMode = Make2006<CKXButton>(this, IDC_QTY_MODE, Rect{120, 135, 136, 153});
    m_pQtyMode->SetWindowText("+");
    for (int32_t i = 0; i < 4; ++i) {
        // The buttons start at 138, 168, 198 and 228, each 28 wide with a gap of 2. Their ids run
        // on from IDC_QTY_PRESET1, and the rows of kFull count on the same run.
        const int32_t x = 138 + 30 * i;
        auto* preset = Make2006<CKXButton>(this, IDC_QTY_PRESET1 + i, Rect{x, 135, x + 28, 153});
        preset->SetRadioStyle(true);
        preset->setCheckable(true);
        m_qtyPresets.push_back(preset);
    }
    m_pPositionBar = Make2006<CKXButton>(this, IDC_POSITION_BAR, Rect{0, 159, 271, 169});
    // The spread lies over the inner edges of the two price buttons.
    m_pSpread->raise();
    // The pointers follow the member order of RateDisplay::Figures. Five of them have the same
    // type, so two swapped by mistake would still compile and show a price on the wrong button.
    m_rates.Attach({m_pBidAmount, m_pBid, m_pAskAmount, m_pAsk, m_pSpread, m_pHigh, m_pLow});

    QObject::connect(m_pChart, &QAbstractButton::clicked, this, [this] { OnClickChart(); });
    QObject::connect(m_pOrderSetting, &QAbstractButton::clicked, this,
                     [this] { OnClickOrderSetting(); });
    QObject::connect(m_pPositionBar, &QAbstractButton::clicked, this,
                     [this] { TogglePositionPanel(); });
    // Both halves of a side lead to the same handler, because a click is signalled by the half
    // that was pressed, even when the pointer is released on the other.
    for (QuickRateButton* bid : {m_pBidAmount, m_pBid})
        QObject::connect(bid, &QAbstractButton::clicked, this, [this] { OnClickBid(); });
    for (QuickRateButton* ask : {m_pAskAmount, m_pAsk})
        QObject::connect(ask, &QAbstractButton::clicked, this, [this] { OnClickAsk(); });
    QObject::connect(m_pNewOrder, &QAbstractButton::clicked, this, [this] {
        m_nOrderKind = 0;
        // m_bTabMove is set in eventFilter from the last key pressed in the quantity field. After
        // Tab or Backtab the mark stays as it is; choosing the closing kind hides it in either
        // case.
        if (!m_bTabMove)
            m_pKindMark->hide();
    });
    QObject::connect(m_pCloseOrder, &QAbstractButton::clicked, this, [this] {
        m_nOrderKind = 1;
        m_pKindMark->hide();
    });
    // Attached after the loop that fills m_qtyPresets. Each preset reports its index, 0 to 3, and
    // not its control id.
    m_qtyEntry.Attach({m_pQtyLabel, m_pQty, m_pQtyMode, m_qtyPresets});
    QObject::connect(m_pQtyMode, &QAbstractButton::clicked, this,
                     [this] { m_qtyEntry.ToggleMode(); });
    for (int32_t i = 0; i < 4; ++i) {
        QObject::connect(m_qtyPresets[static_cast<std::size_t>(i)], &QAbstractButton::clicked, this,
                         [this, i] { m_qtyEntry.ChoosePreset(i); });
    }
    // From here on eventFilter sees the events of these two controls before the controls do and
    // can swallow them.
    m_pQty->installEventFilter(this);
    m_pCombo->installEventFilter(this);
}

// --- set-up ---------------------------------------------------------------------------------

void Scr2006Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // A panel opened while prices are not current starts as stopped: its buttons stay blank and a
    // click sends nothing until OnPricesCurrent or a service start lifts the flag.
    m_rates.SetStopped(!PriceFeed().IsCurrent());
    // The last two numbers of a row are the control's left and top in design pixels, for example
    // 152, 27 for the low. A control that moves needs its row changed as well as its rectangle in
    // CreateControls.
    static const CColorInfo kFull[] = {
        {IDC_CHART, 1, -1, -1, -1, 1, 2},
        {IDC_CURRENCY, 1, -1, -1, -1, 22, 2},
        {IDC_ORDER_SETTING, 1, -1, -1, -1, 109, 2},
        {IDC_NEW_ORDER, 1, 16, 11, -1, 130, 2},
        {IDC_CLOSE_ORDER, 1, 16, 11, -1, 177, 2},
        {IDC_KIND_MARK, 1, 186, 11, -1, 227, 2},
        {IDC_HIGH, 1, 16, 11, -1, 0, 27},
        {IDC_LOW, 1, 16, 11, -1, 152, 27},
        {IDC_ASK_AMOUNT, 1, 93, 11, -1, 137, 47},
        {IDC_ASK, 1, 93, 11, -1, 205, 102},
        {IDC_BID_AMOUNT, 1, 93, 11, -1, 0, 47},
        {IDC_BID, 1, 93, 11, -1, 115, 102},
        {IDC_SPREAD, 1, 91, 11, -1, 116, 87},
        {IDC_QTY_LABEL, 1, 16, 11, -1, 13, 134},
        {IDC_QTY, 0, 14, 15, -1, 56, 134},
        {IDC_QTY_SPIN, 0, 16, 11, -1, 102, 134},
        {IDC_QTY_MODE, 1, 21, -1, -1, 120, 135},
        {IDC_QTY_PRESET1, 1, 21, -1, -1, 138, 135},
        {IDC_QTY_PRESET1 + 1, 1, 21, -1, -1, 168, 135},
        {IDC_QTY_PRESET1 + 2, 1, 21, -1, -1, 198, 135},
        {IDC_QTY_PRESET1 + 3, 1, 21, -1, -1, 228, 135},
        {IDC_POSITION_BAR, 1, 21, -1, -1, 0, 159},
    };
    // Rows for just the nine controls the board shows; the order controls have none and are
    // disabled and hidden further down.
    static const CColorInfo kHosted[] = {
        {IDC_CHART, 1, -1, -1, -1, 3, 2},         {IDC_CURRENCY, 1, -1, -1, -1, 24, 2},
        {IDC_HIGH, 1, 16, 11, -1, 109, 3},        {IDC_LOW, 1, 16, 11, -1, 192, 3},
        {IDC_ASK_AMOUNT, 1, 93, 11, -1, 139, 27}, {IDC_ASK, 1, 93, 11, -1, 207, 82},
        {IDC_BID_AMOUNT, 1, 93, 11, -1, 2, 27},   {IDC_BID, 1, 93, 11, -1, 2, 82},
        {IDC_SPREAD, 1, 91, 11, -1, 118, 67},
    };
    if (m_bBoardHosted) {
        // The high and low share the top row with the combo box, which keeps its width so that
        // every pair shows whole. They split the rest of the row, the low reaching the panel's
        // right edge, and keep only a pixel of margin: the left-aligned high and the
        // right-aligned low then both show a seven-digit figure whole, side by side.
        m_pHigh->resize(83, 16);
        // 192 is the low's left edge in kHosted and also where the high ends (109 + 83 = 192), so
        // the figures meet without overlapping. A change to one of these numbers needs the others
        // changed too.
        m_pLow->resize(kDesignWidth + 4 - 192, 16);
        for (CKXStatic* figure : {m_pHigh, m_pLow})
            figure->SetTextMargin(1);
        SetControlInfo(kHosted, static_cast<int32_t>(std::size(kHosted)), nullptr, 0, nullptr, 0,
                       true);
    } else {
        SetControlInfo(kFull, static_cast<int32_t>(std::size(kFull)), nullptr, 0, nullptr, 0, true);
        // Typing is limited to digits and to five places, so the largest typed quantity is 99999,
        // well within the int32_t the order steps convert it to.
        m_pQty->SetValidChars(std::string_view("1234567890"));
        m_pQty->setMaxLength(5);
        m_pQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pQty->SetWindowText("");
        m_pQtyMode->SetImageFile(100, 101);
        m_pQtyMode->SetFlatStyle(CKXButton::kNoBorder);
        for (CKXButton* preset : m_qtyPresets) {
            preset->SetImageFile(100, 101, 102);
            preset->SetFlatStyle(CKXButton::kNoBorder);
        }
        m_pPositionBar->SetFlatStyle(CKXButton::kNoBorder);
        SetBottomBarImage();
    }
    LayoutRateButtons();

    m_pChart->SetImageFile(103, 104, 105);
    m_pChart->SetFlatStyle(CKXButton::kNoBorder);
    m_pChart->setToolTip(QString::fromUtf8("チャート画面へ"));
    m_pOrderSetting->SetImageFile(120, 121, 122);
    m_pOrderSetting->SetFlatStyle(CKXButton::kNoBorder);
    m_pOrderSetting->setToolTip(QString::fromUtf8("注文設定へ"));

    m_qtyEntry.TakeModeFromSettings();
    if (!m_bBoardHosted)
        OnOrderQtyButtonChange();

    m_rates.ClearHighLow();

    // The two halves of a side name each other as partners and carry the same side code, "1" for
    // the bid and "3" for the ask. With different codes the halves would stand for different
    // orders.
    m_pBidAmount->SetRealEffectType(QuickRateButton::kKindAmount);
    m_pBidAmount->SetUseBidAskSize(true);
    m_pBidAmount->SetPairButton(kSideSell2006, m_pBid);
    m_pBid->SetPairButton(kSideSell2006, m_pBidAmount);
    m_pAskAmount->SetRealEffectType(QuickRateButton::kKindAmount);
    m_pAskAmount->SetUseBidAskSize(true);
    m_pAskAmount->SetPairButton(kSideBuy2006, m_pAsk);
    m_pAsk->SetPairButton(kSideBuy2006, m_pAskAmount);
    for (QuickRateButton* button : {m_pBidAmount, m_pBid, m_pAskAmount, m_pAsk, m_pSpread})
        button->SetFlatStyle(CKXButton::kNoBorder);
    SetRateButtonImages(GetFontEntry());
    m_pSpread->SetRealEffectType(QuickRateButton::kKindSpread);
    m_pSpread->SetSpread("-");
    m_pKindMark->hide();

    InitCodeCombo(this, m_pCombo, false, false);

    // The pair handed over by the opener: the record (the opener's, read while this screen
    // opens) first, then the text, then the order preset's product.
    void* handedItem = nullptr;
    GetLinkDataItemPtr("LINK_CURRENCY_INFO", handedItem);
    const auto* handed = static_cast<const CLinkCurrencyInfo*>(handedItem);
    std::string linkPair;
    GetLinkDataItem("LINK_CURRENCY", linkPair);
    if (!linkPair.empty() && linkPair != m_strCurrencyPair)
        m_strCurrencyPair = linkPair;
    // The preset's product counts only while no pair is set yet, and it is a product code, so the
    // master has to turn it into a pair.
    CPreSetInfo* preset = LoginInfoManager()->GetPreSetInfo();
    if (preset && !preset->ShohinCD.empty() && m_strCurrencyPair.empty()) {
        if (const tagMASTER_INFO* product = MasterManager()->GetProductInfo(preset->ShohinCD))
            m_strCurrencyPair = product->currencyPair;
    }
    // Comes last because the record outranks the text: with "USD/JPY" in LINK_CURRENCY and
    // "EUR/JPY" in the record, the panel takes "EUR/JPY".
    if (handed && !handed->firstText.empty())
        m_strCurrencyPair = handed->firstText;
    if (preset && !preset->PresetNUM.empty() && !m_bBoardHosted)
        m_pQty->SetWindowText(preset->PresetNUM);

    // The position panel does not exist yet at this point, so this call sets just the two
    // order-kind buttons.
    OnChangeAutoNetting();

    if (m_bBoardHosted) {
        // A disabled widget takes neither focus nor clicks, so the order controls stay without
        // effect on the board even though they exist.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 m_pOrderSetting, m_pNewOrder, m_pCloseOrder, m_pQtyLabel, m_pQty, m_pQtySpin,
                 m_pQtyMode, m_pPositionBar, m_pKindMark}) {
            control->setEnabled(false);
            control->hide();
        }
        for (CKXButton* preset2 : m_qtyPresets) {
            preset2->setEnabled(false);
            preset2->hide();
        }
        // The board panel is 4 pixels wider than the one in its own frame. Later font changes
        // scale from this rectangle, so it has to be replaced here and not just the widget's size.
        m_rcPanelDesign = platform::ui::Rect{0, 0, kDesignWidth + 4, kHostedDesignHeight};
        resize(static_cast<int>(m_rcPanelDesign.width() * GetSizeRatio()),
               static_cast<int>(m_rcPanelDesign.height() * GetSizeRatio()));
    } else {
        // Made only off the board, which is why the other methods test m_pPositionForm before they
        // use it. It starts hidden, in step with m_bShowPosition; TogglePositionPanel shows it.
        m_pPositionForm = new CPositionForm();
        m_pPositionForm->CreateForm(*this);
        m_pPositionForm->OnInitialUpdate();
        m_pPositionForm->hide();
    }
}

void Scr2006Form::LayoutRateButtons() {
    // The price buttons hang under their amount labels: the bid's left edges and the ask's
    // right edges line up.
    const QRect bidLabel = m_pBidAmount->geometry();
    // QRect's bottom() and right() name the last pixel inside, so + 1 gives the first one past the
    // label. A label at top 47 and 22 high has bottom() 68, and the price button starts at 69. For
    // the ask, 270 + 1 - 134 gives the left edge 137.
    m_pBid->move(bidLabel.left(), bidLabel.bottom() + 1);
    const QRect askLabel = m_pAskAmount->geometry();
    m_pAsk->move(askLabel.right() + 1 - m_pAsk->width(), askLabel.bottom() + 1);
}

void Scr2006Form::SetRateButtonImages(int32_t fontEntry) {
    // A negative font entry counts as 0, as in RateImagesOf, so that the buttons and the spread
    // take pictures of the same entry.
    const int32_t f = std::max(0, fontEntry);
    for (QuickRateButton* button : {m_pBidAmount, m_pBid, m_pAskAmount, m_pAsk}) {
        const RateImages images = RateImagesOf(platform::ui::ControlIdOf(button), f);
        button->SetRealImageFile(images.rise, images.unchanged, images.fall);
    }
    // The amount labels draw their own text on the direction pictures.
    m_pBidAmount->SetRealEffectType(QuickRateButton::kKindAmount);
    m_pAskAmount->SetRealEffectType(QuickRateButton::kKindAmount);
    // The spread has one picture per font entry, 380 for entry 0 and 382 for entry 2, because it
    // shows no direction.
    m_pSpread->SetImageFile(380 + f);
}

void Scr2006Form::SetBottomBarImage() {
    if (!m_pPositionBar)
        return;
    const int32_t f = std::max(0, GetFontEntry());
    // Four picture numbers per font entry: two for the closed panel from 400 and two for the open
    // one from 402. With the panel open at entry 1, base is 406 and the pair is 406 and 407.
    const int32_t base = (m_bShowPosition ? 402 : 400) + 4 * f;
    m_pPositionBar->SetImageFile(base, base + 1);
    m_pPositionBar->update();
}

// --- font, theme, size -------------------------------------------------------------------------

double Scr2006Form::SizeFactor() const {
    // In font-size mode the factor is the current font's height over the design font's, so heights
    // of 18 and 12 give 1.5. A design height of 0 falls back to the program's font rate, and a
    // rate that is not positive gives 1.0.
    CFontManager* fonts = FontManager();
    if (m_bFontSizeMode) {
        const int32_t base = fonts->GetFontTmHeight(kDesignFontEntry);
        if (base > 0)
            return static_cast<double>(fonts->GetFontTmHeight(GetFontEntry())) / base;
    }
    const double rate = fonts->GetFontRate(GetFontEntry());
    return rate > 0.0 ? rate : 1.0;
}

void Scr2006Form::ChangeFont(int32_t entry, bool scale) {
    CKXFormView::ChangeFont(entry, scale);
    m_bFontReset = false;
    // An entry of -1 names no font, so the pictures stay as they are; the layout and size steps
    // below still run.
    if (entry != -1) {
        SetRateButtonImages(GetFontEntry());
        SetBottomBarImage();
    }
    // The price buttons are placed from the labels' geometry, so this has to follow the base
    // class's font change.
    LayoutRateButtons();
    ApplyHostedHighLowFont();
    if (m_pPositionForm)
        m_pPositionForm->ChangeFont(entry, scale);
    // Set before the size is worked out below, because SizeFactor reads it to choose between font
    // heights and the font rate.
    m_bFontSizeMode = scale;
    if (m_pPositionForm && m_bShowPosition) {
        // With the flag turned off first, the toggle ends in the open state again. It works out
        // the panel's size, the frame and the position panel's place for the new font on the way.
        m_bShowPosition = false;
        TogglePositionPanel();
    } else {
        ResizeForFont();
    }
}

void Scr2006Form::ApplyHostedHighLowFont() {
    if (!m_bBoardHosted)
        return;
    // On the board the high and low share the top row with the pair: they take the next
    // smaller font entry so both figures fit beside it.
    const int32_t entry = std::min(3, std::max(0, GetFontEntry()) + 1);
    // The entry is one above the panel's and stops at 3: entry 0 gives 1, and 3 stays 3. Without a
    // font object the figures keep the font they have.
    if (const platform::ui::Font* font = FontManager()->GetFontObject(entry)) {
        for (CKXStatic* figure : {m_pHigh, m_pLow})
            SendToWidget(figure, kSetFontMessage, font->handle(), SetFontLParam(true, entry));
    }
}

void Scr2006Form::ResizeForFont() {
    // The size is worked out from the unscaled design rectangle each time and not from the current
    // size, so repeated font changes do not pile up rounding. The height is the rate panel's
    // alone, since ChangeFont comes here only when no position panel is open.
    const double factor = SizeFactor();
    const platform::ui::Size size{static_cast<int32_t>(m_rcPanelDesign.width() * factor),
                                  static_cast<int32_t>(m_rcPanelDesign.height() * factor)};
    resize(size.cx, size.cy);
    // The frame takes the panel's own size factor: with a font size of the panel's own it
    // differs from the program's font rate.
    if (!m_bBoardHosted)
        ChangeParentSize(m_rcPanelDesign, factor);
}

void Scr2006Form::TogglePositionPanel() {
    if (!m_pPositionForm)
        return;
    // The flag is turned first, because the height, the place of the position panel and the bar's
    // picture below all follow it.
    m_bShowPosition = !m_bShowPosition;
    const double factor = SizeFactor();
    const int32_t height =
        m_rcPanelDesign.height() + (m_bShowPosition ? CPositionForm::kDesignHeight : 0);
    resize(static_cast<int>(m_rcPanelDesign.width() * factor), static_cast<int>(height * factor));
    // The frame gets the unscaled rectangle together with the factor, not the scaled size; passing
    // the scaled size would apply the factor twice.
    ChangeParentSize(platform::ui::Rect{0, 0, m_rcPanelDesign.width(), height}, factor);
    if (m_bShowPosition) {
        // The position panel starts where the rate panel's scaled design ends. This uses the same
        // factor as the resize above, so the two stay flush.
        m_pPositionForm->move(m_rcPanelDesign.left,
                              static_cast<int>(m_rcPanelDesign.bottom * factor));
        m_pPositionForm->show();
        m_pPositionForm->raise();
    } else {
        m_pPositionForm->hide();
    }
    SetBottomBarImage();
}

void Scr2006Form::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    // The labels draw their caption and amount in this kind, so it is set again once the base
    // class has changed the theme.
    m_pBidAmount->SetRealEffectType(QuickRateButton::kKindAmount);
    m_pAskAmount->SetRealEffectType(QuickRateButton::kKindAmount);
    m_pBidAmount->update();
    m_pAskAmount->update();
    if (m_pPositionForm)
        m_pPositionForm->ChangeTheme(theme);
}

// --- pair, prices, subscriptions -----------------------------------------------------------------

std::string Scr2006Form::ConversionPair() const {
    // Gives the yen pair whose prices the position panel needs besides its own: "EUR/USD" with the
    // quote currency "USD" gives "USD/JPY". The answer is empty for a pair with JPY in it, on the
    // board, and while the position sums name no quote currency.
    if (m_strCurrencyPair.empty() || ContainsJpy(m_strCurrencyPair) || !m_pPositionForm)
        return {};
    // The quote currency comes from the position panel's sums and not from m_strCurrencyPair, so
    // after a change of pair the panel must be refilled before this is called.
    const std::string& quote = m_pPositionForm->PositionSum().quoteCurrency;
    if (quote.empty())
        return {};
    return quote + "/JPY";
}

void Scr2006Form::SubscribeCurrency(const std::string& pair, bool on) {
    if (pair.empty())
        return;
    // Each subscription is kept beside the pair it is for. Erasing that entry is all the off
    // branch does to end it.
    const auto takeTicks = [this](const std::string& of) {
        m_priceTicks.emplace_back(
            of, PriceFeed().Subscribe(of, PriceTopics::Both,
                                      [this](const PriceTick& tick) { OnPriceTick(tick); }));
    };
    const auto dropTicks = [this](const std::string& of) {
        // Takes out the first entry of the pair and leaves any other, whereas the own pair's
        // entries are all erased together below.
        const auto at = std::find_if(m_priceTicks.begin(), m_priceTicks.end(),
                                     [&](const auto& ticks) { return ticks.first == of; });
        if (at != m_priceTicks.end())
            m_priceTicks.erase(at);
    };
    if (on) {
        subscribe("*", pair);
        m_subscribed.push_back(pair);
        takeTicks(pair);
        // A price already in the cache shows at once, before the first tick or the reply to
        // RequestLatestPrice. Its high and low go in as cached, with no separators added.
        if (CPriceInfo* cached = GetPriceInfo(pair)) {
            m_rates.SetHighLow(cached->tradingSessionHighPrice, cached->tradingSessionLowPrice,
                               false);
            m_rates.SetQuote(cached->bidStreamingPrice, cached->bidLimit, cached->askStreamingPrice,
                             cached->askLimit);
            m_rates.Fill(true);
        }
        const std::string conversion = ConversionPair();
        if (!conversion.empty()) {
            subscribe("*", conversion);
            m_subscribed.push_back(conversion);
            takeTicks(conversion);
            // Kept by name, because ConversionPair follows the position sums and could give
            // another pair, or none, by the time this one has to be unsubscribed.
            m_strSubscribedConversion = conversion;
        }
    } else {
        unsubscribe("*", pair);
        std::erase(m_subscribed, pair);
        std::erase_if(m_priceTicks, [&](const auto& ticks) { return ticks.first == pair; });
        if (!m_strSubscribedConversion.empty()) {
            unsubscribe("*", m_strSubscribedConversion);
            dropTicks(m_strSubscribedConversion);
            if (auto at =
                    std::find(m_subscribed.begin(), m_subscribed.end(), m_strSubscribedConversion);
                at != m_subscribed.end())
                m_subscribed.erase(at);
            m_strSubscribedConversion.clear();
        }
    }
}

const std::string& Scr2006Form::GetHighText() const {
    return m_rates.HighText();
}

const std::string& Scr2006Form::GetLowText() const {
    return m_rates.LowText();
}

void Scr2006Form::RequestLatestPrice() {
    // Done before the skip test, so the buttons learn the new pair even when no request goes out.
    for (QuickRateButton* button : {m_pBidAmount, m_pBid, m_pAskAmount, m_pAsk})
        button->SetButtonDrawCurrency(m_strCurrencyPair);
    if (m_bSkipPriceRequest) {
        // The skip holds for one call; the next one sends a request again.
        m_bSkipPriceRequest = 0;
        return;
    }
    CMasterManager* master = MasterManager();
    const tagMASTER_INFO* own = master->GetCurrencyInfo(m_strCurrencyPair);
    // A pair without a master record has no product id to ask for, so no request is sent and the
    // figures stay as they are.
    if (!own)
        return;
    // One request carries the own product and, if there is one, the conversion pair's.
    // UpdatePriceInfo then finds both in the same reply by their pair names.
    std::vector<std::string> products{own->productId};
    const std::string conversion = ConversionPair();
    if (!conversion.empty()) {
        if (const tagMASTER_INFO* other = master->GetCurrencyInfo(conversion))
            products.push_back(other->productId);
    }
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kLatestPricePath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("productIdList"));
    for (const std::string& product : products) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("productId", product);
        list->addElement(record.get());
    }
    message->setFieldValue("productIdList", list);
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnLatestPriceOutcome(outcome); }, true);
}

void Scr2006Form::UpdatePriceInfo(const std::vector<CPriceInfo>& prices) {
    const auto own = std::find_if(prices.begin(), prices.end(), [this](const CPriceInfo& p) {
        return p.currencyPair == m_strCurrencyPair;
    });
    // A reply that does not hold the current pair, such as a late one after a change of pair,
    // leaves the panel unchanged.
    if (own == prices.end() || m_strCurrencyPair.empty())
        return;
    m_rates.SetHighLow(own->tradingSessionHighPrice, own->tradingSessionLowPrice, true);
    m_rates.SetQuote(own->bidStreamingPrice, own->bidLimit, own->askStreamingPrice, own->askLimit);
    if (m_pPositionForm) {
        // Reads back the bid and ask that SetQuote has just stored, so the positions are valued
        // with the same quote the buttons are about to show.
        m_pPositionForm->CalcPositionHyokaSoneki(
            m_strCurrencyPair, m_rates.Bid(), m_rates.Ask(),
            CalcMidPrice(m_strCurrencyPair, m_rates.Bid(), m_rates.Ask()));
    }
    // A reply is a fresh start, so the buttons show no rise or fall. A tick uses Fill(false) and
    // is compared with the price before it.
    m_rates.Fill(true);
    const std::string conversion = ConversionPair();
    if (!conversion.empty() && m_pPositionForm) {
        const auto other = std::find_if(prices.begin(), prices.end(), [&](const CPriceInfo& p) {
            return p.currencyPair == conversion;
        });
        // A reply without the conversion pair leaves the values worked out from it as they were.
        if (other != prices.end()) {
            m_pPositionForm->CalcPositionHyokaSoneki(
                conversion, other->bidStreamingPrice, other->askStreamingPrice,
                CalcMidPrice(conversion, other->bidStreamingPrice, other->askStreamingPrice));
        }
    }
    // Comes last so that it overrides the high and low set above: when QuickPriceIsSet rejects the
    // trade price, the day's figures are shown empty.
    if (!QuickPriceIsSet(own->tradePrice))
        m_rates.ClearHighLow();
}

void Scr2006Form::OnPriceTick(const PriceTick& tick) {
    // The conversion pair's ticks arrive here too. They must not reach the rate buttons, but the
    // position panel needs the quotes of both pairs.
    const bool own = tick.pair == m_strCurrencyPair && !m_strCurrencyPair.empty();
    if (tick.topic == PriceTopic::Quote) {
        if (own && !m_rates.IsStopped()) {
            const auto amount = [](const TickAmount& a) {
                // A quote without an amount shows "-", so the label does not look as if the amount
                // had been left out.
                return a.digits.empty() ? std::string("-") : a.digits;
            };
            m_rates.SetQuote(tick.bid.text, amount(tick.bidAmount), tick.ask.text,
                             amount(tick.askAmount));
            m_rates.Fill(false);
        }
        // Stands outside the stopped test above: the position panel is handed each quote tick,
        // whatever the buttons show.
        if (m_pPositionForm)
            m_pPositionForm->OnQuoteTick(tick);
    } else if (own) {
        // Ticks of the other topic bring the day's high and low. The texts may be padded, so
        // blanks are cut before separators are added.
        m_rates.SetHighLow(std::string(TrimBlanks(tick.high.text)),
                           std::string(TrimBlanks(tick.low.text)), true);
    }
}

void Scr2006Form::TradingSessionStatus(const std::string& status) {
    if (status != "12")
        return;
    // The stopped flag is not touched here, so the next tick or reply fills the buttons again.
    m_rates.Clear();
    m_rates.ClearHighLow();
}

void Scr2006Form::onRealTimeServiceStarted(kxl::VodavoZever* agent, bool started) {
    CKXFormView::onRealTimeServiceStarted(agent, started);
    // Acts only on the change from stopped to running, so a repeated notice does not reset the
    // buttons' direction.
    if (!started || !m_rates.IsStopped())
        return;
    // Nothing is requested here: Fill writes the quote RateDisplay kept during the stop, and the
    // next tick replaces it.
    m_rates.SetStopped(false);
    m_rates.Fill(true);
}

void Scr2006Form::onRealTimeServiceStopped(kxl::VodavoZever* agent, const kxl::ErrorInfo* error) {
    CKXFormView::onRealTimeServiceStopped(agent, error);
    // The flag goes first, because Fill blanks the buttons and sets the spread to "-" by looking
    // at it.
    m_rates.SetStopped(true);
    m_rates.Fill(true);
}

void Scr2006Form::OnPricesCurrent(bool current) {
    m_rates.SetStopped(!current);
    // Prices that stop being current are blanked at once. When they are current again, the buttons
    // wait for the reply to a new request instead of showing the kept quote; on the board no
    // request is made.
    if (!current) {
        m_rates.Fill(true);
    } else if (!m_bBoardHosted && !m_strCurrencyPair.empty()) {
        RequestLatestPrice();
    }
}

void Scr2006Form::onRealTimeServiceStarted() {
    // Unlike the overload that takes the agent, this one asks for the latest prices and does not
    // refill from the kept quote.
    m_rates.SetStopped(false);
    if (!m_strCurrencyPair.empty())
        RequestLatestPrice();
}

void Scr2006Form::RefillPositionPanel() {
    if (!m_pPositionForm)
        return;
    // The old rows go before the pair's positions are loaded, and the sums are shown last.
    // ConversionPair depends on those sums, so callers run this before RequestLatestPrice and
    // SubscribeCurrency.
    m_pPositionForm->ClearPositionList();
    m_pPositionForm->LoadFromManager(m_strCurrencyPair);
    m_pPositionForm->DispPositionSum(true);
}

void Scr2006Form::SetFrameCaption() {
    if (!m_bBoardHosted && !m_strCurrencyPair.empty())
        SetFrameTitie(GetParentWnd(), m_strCurrencyPair);
}

void Scr2006Form::ClearCurrencyPair() {
    // A pair forgotten while subscribed would go on sending its notices to nobody.
    SubscribeCurrency(m_strCurrencyPair, false);
    m_strCurrencyPair.clear();
}

void Scr2006Form::OnSelchangeCodeCombo(const std::string& currencyPair) {
    if (currencyPair == m_strCurrencyPair)
        return;
    // Has to run while m_strCurrencyPair still names the old pair; after the assignment its
    // subscription could no longer be found by name.
    SubscribeCurrency(m_strCurrencyPair, false);
    m_strCurrencyPair = currencyPair;
    if (m_pPositionForm) {
        // Refilled before the request and the subscription below, since both ask ConversionPair,
        // which would otherwise answer from the old pair's sums.
        RefillPositionPanel();
        // Buttons still disabled by an order on the old pair come back, and that order's notice
        // wait ends.
        EnableOrderButtons(true);
    }
    SetFrameCaption();
    RequestLatestPrice();
    SubscribeCurrency(m_strCurrencyPair, true);
}

void Scr2006Form::OnChangeCurrencyList() {
    const std::string pair = m_strCurrencyPair;
    InitCodeCombo(this, m_pCombo, false, false);
    // An index of 0 or more means the pair is still in the new list and nothing else changes. A
    // pair that has gone from it loses its subscription, its quote and its caption below.
    if (SelCodeCombo(m_pCombo, pair) >= 0 || pair.empty())
        return;
    SubscribeCurrency(pair, false);
    m_strCurrencyPair.clear();
    m_rates.Clear();
    if (!m_bBoardHosted)
        SetMainTabLabel(GetParentWnd(), std::string(), 0);
}

void Scr2006Form::OnChangeAutoNetting() {
    // With auto netting an order carries no new or closing kind (MakeQuickOrderInfo empties it),
    // so there is nothing to choose here.
    const bool netting = LoginInfoManager()->IsOrderAutoNetting();
    m_pNewOrder->setEnabled(!netting);
    m_pCloseOrder->setEnabled(!netting);
    if (m_pPositionForm)
        m_pPositionForm->OnChangeAutoNetting();
}

// --- screen data and lifecycle -------------------------------------------------------------------

void Scr2006Form::SaveScreenData(const std::string& iniPath, const std::string& section) {
    platform::IniFile ini(iniPath);
    // LoadScreenData reads the same three keys back. POS is 1 for an open position panel and 0 for
    // a closed one.
    const std::vector<platform::IniFile::Entry> entries{
        {section, "CURRENCY", m_strCurrencyPair},
        {section, "POS", std::to_string(m_bShowPosition ? 1 : 0)},
        {section, "FontIdx", std::to_string(GetFontEntry())},
    };
    ini.WriteEntries(entries);
}

bool Scr2006Form::LoadScreenData(const std::string& iniPath, const std::string& section) {
    const platform::IniFile ini(iniPath);
    // A layout without these keys gives font entry 2 and an open position panel.
    const int32_t fontIdx = ini.GetInt(section, "FontIdx", 2);
    const int32_t pos = ini.GetInt(section, "POS", 1);
    bool result = true;
    if (!m_bBoardHosted && pos != 0 && !m_bShowPosition) {
        TogglePositionPanel();
        // The result is false only when this call has opened the position panel.
        result = false;
    }
    OrderProductInitializer chooser;
    // Three sources may name a pair: the saved layout, the order setting, and the pair the opener
    // left in m_strCurrencyPair. The chooser settles which one counts.
    chooser.SetFromLayout(ini.GetString(section, "CURRENCY", ""));
    chooser.SetFromOrderSetting(LoginInfoManager()->GetProductDesignation());
    chooser.SetFromExternalCall(m_strCurrencyPair);
    const bool external = chooser.HasExternalCall();
    std::string pair = chooser.GetProduct();
    if (pair.empty() || SelCodeCombo(m_pCombo, pair) < 0) {
        // OnSelchangeCodeCombo(pair) ignores a pair equal to the current one, so the name is
        // emptied before the first list entry is chosen.
        m_strCurrencyPair.clear();
        pair.clear();
        // An unlisted pair is replaced by the first in the list, except when the opener asked for
        // it: then the panel stays without a pair rather than showing a different one.
        if (!external && m_pCombo->count() > 0) {
            m_pCombo->setCurrentIndex(0);
            CKXFormView::OnSelchangeCodeCombo();
            pair = m_strCurrencyPair;
        }
    }
    if (!pair.empty() && CurrencyPairUtil::IsShowTradeProduct(pair)) {
        m_strCurrencyPair = pair;
        SelCodeCombo(m_pCombo, pair);
        // The refill leads here for the same reason as in OnSelchangeCodeCombo: the request and
        // the subscription need the new pair's sums.
        RefillPositionPanel();
        SetFrameCaption();
        RequestLatestPrice();
        SubscribeCurrency(m_strCurrencyPair, true);
    }
    // Comes last, so that a position panel opened above is scaled and placed with the restored
    // font as well. A stored -1 means no font change.
    if (fontIdx != -1)
        ChangeFont(fontIdx, true);
    return result;
}

bool Scr2006Form::LoadScreenActiveData(int32_t active) {
    // Kept until OnOpenScreenAfter, which sets the focus once and clears it. A value other than 1
    // asks for no focus.
    m_bFocusFirst = active == 1 ? 1 : 0;
    return true;
}

void Scr2006Form::OnOpenScreenAfter() {
    CKXFormView::OnOpenScreenAfter();
    SetFrameCaption();
    // The screen that opens active starts with the focus on its pair.
    if (m_bFocusFirst) {
        m_bFocusFirst = 0;
        SetFocusControlInit(m_pCombo);
        m_pCombo->setFocus();
    }
}

void Scr2006Form::OnCloseDialog(const std::string& screenNo, int32_t result) {
    if (screenNo != "2017" && screenNo != "2035")
        return;
    // The dialog's result doubles as the number of the screen to bring forward: 3004 activates
    // screen "3004". Other results are ignored.
    if (result == 3003 || result == 3004 || result == 3006)
        ActiveScreen(std::to_string(result), std::string());
}

void Scr2006Form::RemoveVodavoZeverInfo() {
    // Ended first, so that no later OnOrderNoticeWaitOver enables buttons on a panel whose
    // subscriptions are gone.
    m_OrderNoticeWait.End();
    SubscribeCurrency(m_strCurrencyPair, false);
    if (m_pPositionForm)
        m_pPositionForm->RemoveVodavoZeverInfo();
    CKXFormView::RemoveVodavoZeverInfo();
}

// --- keyboard ------------------------------------------------------------------------------------

bool Scr2006Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pCombo) {
        // The pair changes only by a deliberate choice from the list: the wheel over a closed
        // box and the keys are not passed on (Tab still leaves the box).
        if (event->type() == QEvent::Wheel && !m_pCombo->view()->isVisible())
            return true;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
                return true;
        }
    } else if (watched == m_pQty) {
        // Takes over the typed quantity when the field loses the focus. The event is not
        // swallowed, so the field still handles it itself.
        if (event->type() == QEvent::FocusOut)
            m_qtyEntry.OnEdited();
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            m_bTabMove = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) ? 1 : 0;
            if (key->key() == Qt::Key_Backtab) {
                // Backtab goes to the button of the chosen order kind. With auto netting both kind
                // buttons are disabled, and the focus goes to the pair list instead.
                QWidget* target = m_nOrderKind == 1 ? static_cast<QWidget*>(m_pCloseOrder)
                                                    : static_cast<QWidget*>(m_pNewOrder);
                (target->isEnabled() ? target : static_cast<QWidget*>(m_pCombo))->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                // Swallowed after the step, so the field does not act on the arrow key as well.
                m_qtyEntry.Step(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
    }
    return CKXFormView::eventFilter(watched, event);
}

// --- quantity entry ------------------------------------------------------------------------------

void Scr2006Form::OnOrderQtyButtonChange() {
    if (!m_bBoardHosted)
        m_qtyEntry.ApplyButtonSettings();
}

void Scr2006Form::SetOrderKind(int32_t kind) {
    // 0 is a new order and 1 a closing one. Any other value leaves both buttons unchecked, and
    // SendQuickOrder then leaves isCloseOrder as ClearAll made it.
    m_nOrderKind = kind;
    m_pNewOrder->SetCheck(kind == 0 ? 1 : 0);
    m_pCloseOrder->SetCheck(kind == 1 ? 1 : 0);
}

void Scr2006Form::SetQuantityText(const std::string& text) {
    m_pQty->SetWindowText(text);
}

std::string Scr2006Form::GetQuantityText() const {
    return m_pQty->GetWindowText();
}

QuickRateButton* Scr2006Form::RateButton(int32_t id) const {
    switch (id) {
        case IDC_BID_AMOUNT:
            return m_pBidAmount;
        case IDC_BID:
            return m_pBid;
        case IDC_ASK_AMOUNT:
            return m_pAskAmount;
        case IDC_ASK:
            return m_pAsk;
        case IDC_SPREAD:
            return m_pSpread;
        default:
            return nullptr;
    }
}

bool Scr2006Form::IsKindMarkShown() const {
    // isVisibleTo tells whether the mark would show if the panel did, so the answer also holds
    // while the panel itself is hidden.
    return m_pKindMark->isVisibleTo(const_cast<Scr2006Form*>(this));
}

bool Scr2006Form::IsOrderButtonsEnabled() const {
    return m_pBid->isEnabled() && m_pAsk->isEnabled() && m_pBidAmount->isEnabled() &&
           m_pAskAmount->isEnabled();
}

// --- chart and settings --------------------------------------------------------------------------

void Scr2006Form::OnClickChart() {
    // The chart opens beside the panel's frame (beside the panel itself on the board): in the
    // main window's MDI client coordinates, or on the screen and outside the main window too
    // when the frame floats outside it.
    QWidget* reference = m_bBoardHosted ? static_cast<QWidget*>(this) : GetParentWnd();
    if (!reference)
        reference = this;
    const platform::ui::MdiChildFrame* frame = nullptr;
    // Climbs from the panel to the nearest MDI child frame; frame stays null when there is none,
    // and the panel then counts as inside the main window.
    for (QWidget* w = this; w && !frame; w = w->parentWidget())
        frame = dynamic_cast<const platform::ui::MdiChildFrame*>(w);
    const bool outside = frame && frame->isFloating();
    // An x equal to the width is the first pixel to the right of the reference, so the chart does
    // not cover it.
    QPoint topRight = reference->mapToGlobal(QPoint(reference->width(), 0));
    if (!outside) {
        QWidget* client = frame ? static_cast<QWidget*>(frame->mdiClient()) : nullptr;
        // Without an MDI client the parent's coordinates are used, and without a parent the screen
        // position stays.
        if (!client)
            client = reference->parentWidget();
        if (client)
            topRight = client->mapFromGlobal(topRight);
    }
    // Two ints of up to 11 characters each, the comma and the end mark need 24 bytes, so the text
    // always fits.
    char pos[48];
    std::snprintf(pos, sizeof pos, "%d,%d", topRight.x(), topRight.y());
    // The chart and its frame take the items while it opens; withdrawn when the call returns,
    // so a chart that did not open leaves no place, no outside flag and no pair for the next
    // screen opened.
    ScopedLinkText place(*this, "SCREEN_POS", pos);
    // Optional, so that the flag is handed over only for a floating frame and yet lives until
    // OpenScreen has returned.
    std::optional<ScopedLinkText> outbound;
    if (outside)
        outbound.emplace(*this, "OUTBOUND_FLAG", "1");
    ScopedLinkText pair(*this, "LINK_CURRENCY", m_strCurrencyPair);
    OpenScreen("3002", "LINK_CURRENCY");
}

void Scr2006Form::OnClickOrderSetting() {
    platform::PostWindowMessage(GetMainFrame().window, kCommandMessage, 6003, 0);
}

// --- one-click orders ----------------------------------------------------------------------------

void Scr2006Form::OnClickBid() {
    // The bid is the price a user sells at, so a click on it is a sell order; a click on the ask
    // buys.
    OnClickSide(kSideSell2006);
}

void Scr2006Form::OnClickAsk() {
    OnClickSide(kSideBuy2006);
}

void Scr2006Form::OnClickSide(const std::string& side) {
    // The kind is read from the buttons at each click, as a check set by code need not have run
    // the clicked handlers. When neither is checked, the last kind stays.
    if (m_pNewOrder->GetCheck())
        m_nOrderKind = 0;
    else if (m_pCloseOrder->GetCheck())
        m_nOrderKind = 1;
    // The amount label holds its side's price as well, so it can tell whether there is a price to
    // trade on.
    const QuickRateButton* label = side == kSideSell2006 ? m_pBidAmount : m_pAskAmount;
    if (m_rates.IsStopped() || !QuickPriceIsSet(label->GetBidAsk()))
        return;
    // Disabled before anything is sent, so a second quick click cannot send the order twice. On
    // the board this call does nothing, and the buttons stay usable for the next click.
    EnableOrderButtons(false);
    SendQuickOrder(side);
}

void Scr2006Form::EnableOrderButtons(bool enable) {
    if (m_bBoardHosted)
        return;
    for (QuickRateButton* button : {m_pBidAmount, m_pBid, m_pAskAmount, m_pAsk})
        button->setEnabled(enable);
    // With auto netting the position panel's buttons are left as they are.
    if (m_pPositionForm && !LoginInfoManager()->IsOrderAutoNetting())
        m_pPositionForm->EnableButtons(enable);
    // Disabling arms the wait, so the buttons come back even if no notice arrives. Enabling ends
    // it, so the wait of a finished order cannot enable the buttons in the middle of the next one.
    if (enable)
        m_OrderNoticeWait.End();
    else
        m_OrderNoticeWait.Arm();
}

void Scr2006Form::OnOrderNoticeWaitOver() {
    // The notice that would have brought the buttons back did not come.
    EnableOrderButtons(true);
}

void Scr2006Form::SendQuickOrder(const std::string& side) {
    if (m_bBoardHosted) {
        // The order screen reads the record while it opens; it stays on this stack.
        CLinkCurrencyInfo info;
        info.firstText = m_strCurrencyPair;
        info.secondText = side;
        info.thirdText = (side == kSideSell2006 ? m_pBidAmount : m_pAskAmount)->GetBidAsk();
        char screen[16];
        std::snprintf(screen, sizeof screen, "%d",
                      LoginInfoManager()->GetRateDblClickOrderScreen());
        // Declared after info and so destroyed before it: the link item is withdrawn while the
        // record it points to still exists.
        ScopedLinkHandOver handOver(*this, "LINK_CURRENCY_INFO", &info);
        OpenScreen(screen, "LINK_CURRENCY_INFO");
        return;
    }
    // MakeQuickOrderInfo appends its close conditions, so those of the previous order have to go
    // first.
    m_OrderInfo.ClearAll();
    if (m_nOrderKind == 0)
        m_OrderInfo.isCloseOrder = "0";
    else if (m_nOrderKind == 1)
        m_OrderInfo.isCloseOrder = "1";
    m_OrderInfo.buySellType = side;
    // The order is filled before it is checked, because the check reads the fields set here. If
    // both report an error, the check's text is shown: a closing order with no quantity gets the
    // quantity message and not the one about positions.
    const std::string made = MakeQuickOrderInfo();
    std::string error = CheckQuickOrderInfo();
    if (error.empty())
        error = made;
    if (!error.empty()) {
        KXMessageBox(GetParentWnd(), error, std::string(), platform::ui::kMessageBoxOk);
        // Nothing was sent, so no notice will come to bring the buttons back.
        EnableOrderButtons(true);
        return;
    }
    m_sender.Send();
}

std::string Scr2006Form::MakeQuickOrderInfo() {
    m_OrderInfo.compositeType = "0";
    m_OrderInfo.currencyPair = m_strCurrencyPair;
    m_OrderInfo.orderType = "2";
    m_OrderInfo.orderPrice = "0";
    m_OrderInfo.orderQty = std::string(TrimBlanks(m_pQty->GetWindowText()));
    m_OrderInfo.trailDistance = "0";
    m_OrderInfo.trailFlg.clear();
    m_OrderInfo.expirationType.clear();
    m_OrderInfo.parentOrderId.clear();
    // Comes before the test below, so an auto-netting order is treated like a new one and picks no
    // positions.
    if (LoginInfoManager()->IsOrderAutoNetting())
        m_OrderInfo.isCloseOrder.clear();
    if (m_OrderInfo.isCloseOrder != "1" || !m_pPositionForm)
        return {};

    // A sell closes buy positions and a buy closes sell positions, oldest first as the panel
    // lists them; the last one is closed only as far as needed.
    m_ClosePicks.ClearAll();
    const CPositionSumData& sum = m_pPositionForm->PositionSum();
    const std::vector<CPositionData*>& positions =
        m_OrderInfo.buySellType == kSideSell2006 ? sum.buyPositions : sum.sellPositions;
    const int32_t wanted = static_cast<int32_t>(platform::LeadingInt64(m_OrderInfo.orderQty));
    int32_t total = 0;
    for (const CPositionData* position : positions) {
        // Positions with no amount left to order add nothing to the total, so they are passed
        // over.
        if (!position || position->possibleOrderAmount <= 0)
            continue;
        // The picks are copies of their own, so they do not depend on the position panel's
        // records, which a refill clears.
        auto pick = std::make_unique<CPositionData>();
        pick->DataCopy(*position);
        m_ClosePicks.positions.push_back(std::move(pick));
        total += position->possibleOrderAmount;
        // A quantity of 0 never meets this test, so it ends in the error below and not in an order
        // that closes nothing.
        if (wanted != 0 && total >= wanted) {
            int32_t before = 0;
            for (std::size_t i = 0; i < m_ClosePicks.positions.size(); ++i) {
                const CPositionData* picked = m_ClosePicks.positions[i].get();
                const bool last = i + 1 == m_ClosePicks.positions.size();
                // Every pick but the last is closed whole. For 5 wanted against positions of 3 and
                // 4, the total reaches 7 at the second one; the first gets 3 and the last 5 - 3 =
                // 2, so the parts add up to 5.
                const int32_t quantity = last ? wanted - before : picked->possibleOrderAmount;
                before += picked->possibleOrderAmount;
                m_OrderInfo.closeConditions.push_back(
                    std::make_unique<CCloseCondition>(CloseConditionFor(*picked, quantity)));
            }
            return {};
        }
    }
    // Reached when the open amounts together fall short, such as 10 wanted against 3 and 4. The
    // close conditions are built only once the total suffices, so none have been added here.
    return MasterManager()->GetErrorMessage("4053") + "\n";
}

std::string Scr2006Form::CheckQuickOrderInfo() {
    std::string error;
    CMasterManager* master = MasterManager();
    if (m_OrderInfo.currencyPair.empty())
        error += master->GetErrorMessage("7001", "商品") + "\n";
    // With auto netting the kind has been emptied on purpose, so it is not checked and the mark is
    // left alone.
    if (!LoginInfoManager()->IsOrderAutoNetting()) {
        const std::string kind =
            InputCheckValueS(0, "新規決済", m_OrderInfo.isCloseOrder, std::string(), std::string());
        m_pKindMark->setVisible(!kind.empty());
        error += kind;
    }
    std::string qty = InputCheckValueS(0, "数量", m_OrderInfo.orderQty, "", "");
    // Each quantity check runs only when the one before it passed, so at most one quantity message
    // is added to the text.
    if (qty.empty()) {
        const int32_t lots = static_cast<int32_t>(platform::LeadingInt64(m_OrderInfo.orderQty));
        qty = CheckQtyValueN("数量", lots);
        if (qty.empty())
            qty = CheckQtyLimit(std::string(), m_OrderInfo.currencyPair, "数量", lots);
    }
    // Set on each check, so the label's error colour goes away again once the quantity is right.
    m_qtyEntry.SetLabelError(!qty.empty());
    return error + qty;
}

void Scr2006Form::OnLatestPriceOutcome(const ReplyOutcome& outcome) {
    switch (outcome.kind) {
        case ReplyKind::Good: {
            std::vector<CPriceInfo> prices;
            ReplyProcessGetLatestPrice(outcome.reply, prices);
            // Matches the reply with the pair shown now, not with the pair that was current when
            // the request went out.
            UpdatePriceInfo(prices);
            return;
        }
        case ReplyKind::Ng:
            SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
            KXMessageBox(GetParentWnd(), ReplyErrorText(outcome.code, outcome.text), std::string(),
                         platform::ui::kMessageBoxOk);
            return;
        case ReplyKind::Timeout:
            SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
            // A time-out shows no message; the order buttons are simply made usable again.
            EnableOrderButtons(true);
            return;
        case ReplyKind::AgentError:
            // A maintenance redirect ends the session; any other leaves the panel usable.
            if (!IsInitRedirectError(outcome.error)) {
                SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
                EnableOrderButtons(true);
                showError(outcome.error);
                return;
            }
            EnableOrderButtons(true);
            return;
        case ReplyKind::SessionError:  // the main frame takes over
        // Neither case changes the panel: a cancelled request has no result to show, and no button
        // state is touched.
        case ReplyKind::Canceled:
            return;
    }
}

bool Scr2006Form::IsSplitOrder() const {
    return m_sender.IsSplitOrder();
}

void Scr2006Form::SendSplitOrders(CVodavoZeverWnd* sender, const CLinkRegisterOrderInfo& order,
                                  SplitPartOutcome onPart) {
    // The position panel's parts pass through the rate panel's sender, so both panels share one
    // book and one run of part keys.
    m_sender.SendSplitOrders(sender, order, std::move(onPart));
}

bool Scr2006Form::AnswerSplitPart(const SplitPartKey& part, const std::string& orderId,
                                  SplitPartResult result) {
    // False means the key names no open part: it belongs to an earlier split order, or the part
    // has already been answered.
    return m_sender.AnswerSplitPart(part, orderId, result);
}

void Scr2006Form::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                          const kxl::ErrorInfo& error, void* user) {
    // The base class sees only redirect errors. In either case the error goes on to the sender as
    // an outcome, so an order on its way gets an end.
    if (IsInitRedirectError(error))
        CKXFormView::onError(request, error, user);
    ReplyOutcome outcome;
    outcome.kind = ReplyKind::AgentError;
    outcome.request = request;
    outcome.error = error;
    m_sender.OnOrderOutcome(outcome);
}

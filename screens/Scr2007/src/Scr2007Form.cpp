/*
 * Builds the form for changing a placed order, fills it from the order another screen hands over,
 * and keeps its layout and colours in step with font and theme. CreateForm makes the controls,
 * OnInitialUpdate then takes the order, fills the table and starts the prices, and
 * OnOpenScreenAfter does the first layout. A later hand-over goes through OnLinkDataEvent, which
 * repeats the filling on the same controls. m_order is the screen's own record of the order, while
 * m_change gathers what will be sent. The order must be taken before the filling, and handed-over
 * prices must be set after it, because the filling blanks the fields.
 */
#include "Scr2007Form.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <array>
#include <cstdlib>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OrderChangeRules.h"
#include "platform/grid/GridCore.h"
#include "platform/ui/Color.h"
#include "platform/ui/WindowOps.h"

namespace {

// Places and sizes are in design pixels. The table ends at 3 + 11 * 23 + 1 = 257 and the partner
// list at 286 + 83 = 369, which are the two heights ApplyLayout starts from at the design font
// size.
constexpr int32_t kTableLeft = 3;
constexpr int32_t kTableTop = 3;
constexpr int32_t kColumnWidth2007 = 107;
constexpr int32_t kRowHeight2007 = 23;
// Eight single rows and the expiry, which takes three. A row added to BuildOrderTable changes this
// count and the places of the fields that lie over the rows below it.
constexpr int32_t kTableRows2007 = 11;
constexpr int32_t kPartnerTop = 286;
constexpr int32_t kPartnerHeight = 83;
constexpr int32_t kButtonHeight = 24;
// A note holds a line of its font and a pixel above and below it at every font size: 15 pixels
// scaled to the smallest size leave 11 or 12 pixels for its 12-pixel line.
constexpr int32_t kNoteHeight = 16;
// The notes run past the table: the second one is the longest line of the form.
constexpr int32_t kNoteWidth2007 = Scr2007Form::kDesignWidth - 6;
// The form ends this far below the second note.
constexpr int32_t kBottomMargin2007 = 3;

constexpr int16_t kLabelText = 141;
// Theme colour indexes, not colours: the side's text takes one of these two, and the input cells'
// background takes kValueBack.
constexpr int16_t kBuyText2007 = 181;
constexpr int16_t kSellText2007 = 182;
constexpr int16_t kValueBack = 148;

// Calls a handler when the watched widget loses the focus.
class FocusOutFilter2007 : public QObject {
public:
    explicit FocusOutFilter2007(std::function<void()> handler) : handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && handler_)
            handler_();
        // False lets the event go on to the widget, which still has to do its own work on losing
        // the focus.
        return false;
    }

private:
    std::function<void()> handler_;
};

void Place2007(QWidget* widget, const platform::ui::Rect& rect) {
    widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
}

// Text without a leading number also counts as zero, because atof gives 0 for it. An empty price
// and "0.000" are therefore treated alike, and both show as "-".
bool IsZero(const std::string& text) {
    return std::atof(text.c_str()) == 0;
}

}  // namespace

Scr2007Form::Scr2007Form() = default;

Scr2007Form::~Scr2007Form() = default;

bool Scr2007Form::CreateForm(QWidget* parent) {
    if (!Create(parent, platform::ui::Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    BuildControls();
    show();
    return true;
}

// --- controls -----------------------------------------------------------------------------------

void Scr2007Form::Register(int32_t id, QWidget* widget) {
    // Entering a control here does more than name it: BuildControls shows and raises the controls
    // in this list, and OnInitialUpdate passes their ids on for colouring. A control that is not
    // registered misses both. The label grid is handled separately under id 8021.
    widget->setObjectName(QString::number(id));
    platform::ui::SetControlId(widget, id);
    m_controls.emplace_back(id, widget);
}

// Gives nullptr for an id that was never registered, so a caller must test the result.
QWidget* Scr2007Form::Control(int32_t id) const {
    for (const auto& [controlId, widget] : m_controls) {
        if (controlId == id)
            return widget;
    }
    return nullptr;
}

// Qt does not take ownership of an event filter, so m_filters keeps it alive. Without that the
// filter would be destroyed at the end of this method and the handler would never run.
void Scr2007Form::OnLosesFocus(QWidget* widget, std::function<void()> handler) {
    auto filter = std::make_unique<FocusOutFilter2007>(std::move(handler));
    widget->installEventFilter(filter.get());
    m_filters.push_back(std::move(filter));
}

// The form is the button's Qt parent and deletes it. An empty onClick is allowed and leaves the
// button unconnected.
CKXButton* Scr2007Form::MakeButton(int32_t id, const char* text, platform::ui::Rect rect,
                                   std::function<void()> onClick) {
    auto* button = new CKXButton(this);
    button->SetWindowText(text);
    ApplyDialogButtonLook(*button);
    // The quantity buttons show their chosen one in the third picture.
    if (id >= 15168 && id <= 15172)
        button->SetImageFile(100, 101, 102, -1);
    button->setFocusPolicy(Qt::StrongFocus);
    Place2007(button, rect);
    if (onClick)
        connect(button, &QAbstractButton::clicked, this, [onClick] { onClick(); });
    Register(id, button);
    return button;
}

// Limits typing by character set and length only; whether the text is a sensible value is left to
// CheckChangeInput. Text is right-aligned, which the time field changes afterwards.
CKXMaskedEdit* Scr2007Form::MakeEdit(int32_t id, platform::ui::Rect rect, const char* valid,
                                     int32_t limit) {
    auto* edit = new CKXMaskedEdit(this);
    edit->DisableMask();
    edit->SetValidChars(std::string_view(valid));
    edit->setMaxLength(limit);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place2007(edit, rect);
    Register(id, edit);
    return edit;
}

CKXStatic* Scr2007Form::MakeStatic(int32_t id, const char* text, platform::ui::Rect rect) {
    auto* label = new CKXStatic(this);
    label->SetWindowText(text);
    Place2007(label, rect);
    Register(id, label);
    return label;
}

void Scr2007Form::BuildControls() {
    // The rectangle at (x, y), w wide and h high.
    const auto R = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        return platform::ui::Rect{x, y, x + w, y + h};
    };
    // Four columns of 107 and eleven rows of 23, each sum with one pixel more, make the grid 429
    // by 254.
    m_pLabels = std::make_unique<OrderLabelGrid>(
        this, 8021,
        R(kTableLeft, kTableTop, 4 * kColumnWidth2007 + 1, kTableRows2007 * kRowHeight2007 + 1));
    // The input fields lie over the grid's cells as separate widgets, so the grid has to stay
    // beneath them.
    m_pLabels->Grid().lower();
    platform::ui::SetControlId(&m_pLabels->Grid(), 8021);

    // The fields are placed by hand to match the rows. The fifth row starts at 3 + 4 * 23 = 95,
    // and the trigger field at 98 sits three pixels inside it. A change of row height or order has
    // to be carried into these numbers.
    m_pTrigger = MakeEdit(12010, R(220, 98, 84, 19), "1234567890.", 8);
    m_pTriggerSpin = new OrderSpinButton(this, [this](int32_t d) { StepPrice(kRowTrigger, d); });
    Place2007(m_pTriggerSpin, R(306, 98, 16, 19));
    Register(15034, m_pTriggerSpin);
    m_pTriggerRate = MakeButton(15037, "最新レート", R(324, 97, 80, 21),
                                [this] { OnLatestRateClicked(kRowTrigger); });

    m_pPrice = MakeEdit(12009, R(220, 121, 84, 19), "1234567890.", 8);
    m_pPriceSpin = new OrderSpinButton(this, [this](int32_t d) { StepPrice(kRowPrice, d); });
    Place2007(m_pPriceSpin, R(306, 121, 16, 19));
    Register(15033, m_pPriceSpin);
    m_pPriceRate = MakeButton(15036, "最新レート", R(324, 120, 80, 21),
                              [this] { OnLatestRateClicked(kRowPrice); });

    m_pQuantity = MakeEdit(12013, R(220, 166, 44, 19), "1234567890", 5);
    m_pQuantitySpin = new OrderSpinButton(this, [this](int32_t d) { StepQuantity(d); });
    Place2007(m_pQuantitySpin, R(266, 167, 16, 19));
    Register(15035, m_pQuantitySpin);
    // The group makes its buttons through MakeButton, so they are registered like the others. It
    // shares m_qtyState with StepQuantity, and in that way the chosen button governs what the spin
    // button does.
    m_qtyButtons.Make(
        [this](int32_t id, const char* text, platform::ui::Rect rect, std::function<void()> click) {
            return MakeButton(id, text, rect, std::move(click));
        },
        15168, {15169, 15170, 15171, 15172}, R(284, 167, 16, 19), m_qtyState,
        [this] { OnOrderQtyButtonChange(); }, 28);

    // The group gets each radio button from this function and reports a click as the index of the
    // choice, which OnExpiryClicked stores.
    m_expiry.Make(
        [this](int32_t id, const char* text, platform::ui::Rect rect, bool groupStart,
               std::function<void()> click) {
            auto* radio = new CKXRadioButton(this);
            radio->SetWindowText(text);
            radio->SetGroupStart(groupStart);
            // The same background as the value cells, so the buttons blend into the table they lie
            // on.
            radio->SetColorIndex(16, kValueBack);
            Place2007(radio, rect);
            connect(radio, &QAbstractButton::clicked, this, [click] { click(); });
            Register(id, radio);
            return radio;
        },
        {12014, 12015, 12016, 12020},
        {R(220, 190, 48, 17), R(270, 190, 58, 17), R(330, 190, 58, 17), R(220, 213, 70, 17)},
        [this](int32_t choice) { OnExpiryClicked(choice); });
    // The time sits beside 日時指定, so that the date field has the room for a whole date beside
    // its drop button in the substituted UI face.
    m_pDateLabel = MakeStatic(15192, "日付", R(220, 238, 36, 17));
    m_pDate = new QDateTimeEdit(this);
    m_pDate->setDisplayFormat("yyyy/MM/dd");
    m_pDate->setCalendarPopup(true);
    Place2007(m_pDate, R(257, 236, 112, 19));
    Register(15276, m_pDate);
    m_pTimeLabel = MakeStatic(15194, "時刻", R(340, 215, 36, 17));
    // Four digits without a separator, the form in which the order's expiry text holds its time,
    // as in "1530".
    m_pTime = MakeEdit(15195, R(377, 213, 44, 19), "1234567890", 4);
    m_pTime->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_pPartnerCaption = MakeStatic(12051, "■決済相手情報", R(3, 261, 200, 20));
    m_pPartners = new CKXGrid(this);
    Place2007(m_pPartners, R(3, kPartnerTop, 428, kPartnerHeight));
    Register(8022, m_pPartners);
    m_pSkipConfirm = new CKXCheckButton(this);
    m_pSkipConfirm->SetWindowText("確認画面を表示しない。");
    Place2007(m_pSkipConfirm, R(3, 372, 180, 16));
    connect(m_pSkipConfirm, &QAbstractButton::clicked, this, [this] { OnSkipConfirmClicked(); });
    Register(15061, m_pSkipConfirm);
    m_pConfirm =
        MakeButton(12017, "確認", R(341, 375, 90, kButtonHeight), [this] { OnConfirmClicked(); });
    m_pNote1 = MakeStatic(12052, "※価格と発注数量を同時変更することは可能です。",
                          R(3, 400, kNoteWidth2007, kNoteHeight));
    m_pNote2 = MakeStatic(
        12053, "※期限は、他の項目と同時に変更できません。変更時は期限のみを変更してください。",
        R(3, 400 + kNoteHeight, kNoteWidth2007, kNoteHeight));

    // Leaving a field that has text in it clears the row's error mark; a field left blank keeps
    // it. The time field belongs to the expiry row. The handler captures edit and row by value,
    // since both are gone once the loop moves on.
    for (CKXMaskedEdit* edit : {m_pTrigger, m_pPrice, m_pQuantity, m_pTime}) {
        const int32_t row = edit == m_pTrigger    ? kRowTrigger
                            : edit == m_pPrice    ? kRowPrice
                            : edit == m_pQuantity ? kRowQuantity
                                                  : kRowExpiry;
        OnLosesFocus(edit, [this, edit, row] {
            if (!orderchange::Trimmed(edit->GetWindowText()).empty())
                ResetLabel(row);
        });
    }
    // Shown one by one: a control made while its form is already on screen stays hidden
    // otherwise.
    m_pLabels->Grid().show();
    // Raising goes in the order of registration, so a later control lies over an earlier one where
    // they meet. The partner grid, 8022, is shown but not raised.
    for (const auto& [id, widget] : m_controls) {
        widget->show();
        if (id != 8022)
            widget->raise();
    }
}

void Scr2007Form::BuildOrderTable() {
    using Cell = OrderLabelGrid::Cell;
    using Span = OrderLabelGrid::Span;
    // Each entry is row, column, text and whether the cell is a caption. The empty cells of
    // columns 1 and 3 get their text in FillFromOrder. Column 2 of the trigger, price, quantity
    // and expiry rows stays empty, because the input controls lie over it.
    std::vector<Cell> cells = {
        {kRowOrderId, 0, "注文受付番号", true},
        {kRowOrderId, 1, "", false},
        {kRowOrderTime, 0, "注文受付日時", true},
        {kRowOrderTime, 1, "", false},
        {kRowPair, 0, "商品", true},
        {kRowPair, 1, "", false},
        {kRowPair, 2, "売買", true},
        {kRowPair, 3, "", false},
        {kRowNewClose, 0, "新規決済", true},
        {kRowNewClose, 1, "", false},
        {kRowNewClose, 2, "執行条件", true},
        {kRowNewClose, 3, "", false},
        {kRowTrigger, 0, "トリガ価格", true},
        {kRowTrigger, 1, "", false},
        {kRowTrigger, 2, "", false},
        {kRowPrice, 0, "価格", true},
        {kRowPrice, 1, "", false},
        {kRowPrice, 2, "", false},
        {kRowTrail, 0, "トレール", true},
        {kRowTrail, 1, "", false},
        {kRowTrail, 2, "トレール値幅", true},
        {kRowTrail, 3, "", false},
        {kRowQuantity, 0, "数量", true},
        {kRowQuantity, 1, "", false},
        {kRowQuantity, 2, "", false},
        {kRowExpiry, 0, "有効期限", true},
        {kRowExpiry, 1, "", false},
        {kRowExpiry, 2, "", false},
    };
    // Each span is row, column, rows covered and columns covered. {kRowOrderId, 1, 1, 3} joins
    // columns 1 to 3 of one row, and {kRowExpiry, 2, 3, 2} joins three rows by two columns, the
    // room for the expiry buttons, date and time.
    const std::vector<Span> spans = {
        {kRowOrderId, 1, 1, 3}, {kRowOrderTime, 1, 1, 3}, {kRowTrigger, 2, 1, 2},
        {kRowPrice, 2, 1, 2},   {kRowQuantity, 2, 1, 2},  {kRowExpiry, 0, 3, 1},
        {kRowExpiry, 1, 3, 1},  {kRowExpiry, 2, 3, 2},
    };
    m_pLabels->Build(std::vector<int32_t>(4, kColumnWidth2007),
                     std::vector<int32_t>(kTableRows2007, kRowHeight2007), cells, spans);
}

// --- start-up -----------------------------------------------------------------------------------

void Scr2007Form::OnInitialUpdate() {
    // The steps depend on one another: the order is taken first, the table is built before it is
    // filled, and the price feed starts last, when the pair is known.
    CKXFormView::OnInitialUpdate();
    m_pPartnerCaption->SetColorIndex(16, 11);
    for (CKXStatic* label : {m_pDateLabel, m_pTimeLabel})
        label->SetColorIndex(16, kValueBack);
    for (CKXStatic* note : {m_pNote1, m_pNote2})
        note->SetColorIndex(16, 11);
    m_pSkipConfirm->SetColorIndex(16, 11);
    m_qtyButtons.InitMode();
    OnOrderQtyButtonChange();
    // The colours of every control, in the theme now and after each change of theme; the
    // places stay where the controls were made (-1).
    const auto entry = [](int32_t id, int32_t kind, int16_t text, int16_t back) {
        return CColorInfo{id, kind, text, back, -1, -1, -1};
    };
    // The kind is 0 for the five input fields and 1 for the rest. A new control needs an entry
    // here under the id it was registered with.
    std::vector<CColorInfo> colors = {
        entry(12010, 0, 14, 15),  entry(15034, 1, -1, -1),  entry(15037, 1, 21, -1),
        entry(12009, 0, 14, 15),  entry(15033, 1, -1, -1),  entry(15036, 1, 21, -1),
        entry(12013, 0, 14, 15),  entry(15035, 1, -1, -1),  entry(15168, 1, 21, -1),
        entry(15169, 1, 21, -1),  entry(15170, 1, 21, -1),  entry(15171, 1, 21, -1),
        entry(15172, 1, 21, -1),  entry(12014, 1, 16, 148), entry(12015, 1, 16, 148),
        entry(12016, 1, 16, 148), entry(12020, 1, 16, 148), entry(15192, 1, 16, 148),
        entry(15276, 0, 14, 15),  entry(15194, 1, 16, 148), entry(15195, 0, 14, 15),
        entry(12051, 1, 16, 11),  entry(8021, 1, -1, -1),   entry(8022, 1, -1, -1),
        entry(15061, 1, 16, 11),  entry(12017, 1, 21, -1),  entry(12052, 1, 16, 11),
        entry(12053, 1, 16, 11),
    };
    std::vector<int32_t> ids;
    for (const auto& [id, widget] : m_controls)
        ids.push_back(id);
    // The label grid is not in m_controls, so its id is added by hand.
    ids.push_back(8021);
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), ids.data(),
                   static_cast<int32_t>(ids.size()), nullptr, 0, true);

    ApplyEditColours(-1);
    TakeHandedOverOrder();
    m_pSkipConfirm->SetCheck(LoginInfoManager()->IsOrderConfirmNotUse() ? 1 : 0);
    // Called directly so that the confirm button's caption agrees with the check box from the
    // start.
    OnSkipConfirmClicked();
    BuildOrderTable();
    // The four columns take 140 + 3 * 90 = 410 of the list's 428 pixels.
    static constexpr std::array<int32_t, 4> kPartnerWidths = {140, 90, 90, 90};
    m_pPartners->Initialize(0, false, std::string());
    SetGridBizType(*m_pPartners, kBizGridSettlePositions, kPartnerWidths, 3);
    FillFromOrder();
    TakeHandedOverPrices();
    StartPrices();
}

// The order is cleared first, so a missing or null hand-over leaves an empty record rather than
// the previous order. The link item is an untyped pointer, and the cast holds only if the sender
// stored a CLinkOrderInfo under this key.
void Scr2007Form::TakeHandedOverOrder() {
    m_order.Clear();
    void* pointer = nullptr;
    if (GetLinkDataItemPtr("LINK_ORDER_INFO", pointer) && pointer != nullptr)
        m_order.DataCopy(*static_cast<const CLinkOrderInfo*>(pointer));
}

// Has to run after FillFromOrder, which blanks both fields. An item that is empty leaves its field
// as it is.
void Scr2007Form::TakeHandedOverPrices() {
    std::string price;
    std::string trigger;
    GetLinkDataItem("LINK_ORDER_PRICE", price);
    GetLinkDataItem("LINK_ORDER_TRIGGER_PRICE", trigger);
    if (!price.empty())
        m_pPrice->SetWindowText(price);
    if (!trigger.empty())
        m_pTrigger->SetWindowText(trigger);
}

// The first layout is done here, and ChangeFont leaves the layout alone until it has happened.
void Scr2007Form::OnOpenScreenAfter() {
    CKXFormView::OnOpenScreenAfter();
    ApplyLayout(orderchange::ShowsPartners(m_order));
}

// --- filling from the order ---------------------------------------------------------------------

void Scr2007Form::FillFromOrder() {
    // Runs at start-up and again for each order handed over later, so it first drops the former
    // change record, typed text and expiry choice. With no order it stops there.
    m_change.ClearAll();
    for (CKXMaskedEdit* edit : {m_pTrigger, m_pPrice, m_pQuantity, m_pTime})
        edit->SetWindowText("");
    m_expiry.CheckOnly(-1);
    SetDefaultDate(*m_pDate);
    if (!HasOrder()) {
        update();
        return;
    }
    CMasterManager& master = *MasterManager();
    OrderLabelGrid& t = *m_pLabels;
    t.SetText(kRowOrderId, 1, m_order.cOrderId);
    // Only the first 14 characters, date and time down to the second, are turned into the shown
    // text.
    t.SetText(kRowOrderTime, 1, toViewDate(m_order.orderDatetime.substr(0, 14)));
    t.SetText(kRowPair, 1, m_order.currencyPair);
    const std::string side = master.GetCodeToStr("売買", m_order.buySellType);
    t.SetText(kRowPair, 3, side);
    // The colour is picked by the translated text, not by the code, so it relies on the master
    // data giving exactly 買 or 売; another text gets colour index 147.
    t.SetValueColours({{kRowPair, 3}},
                      side == "買"   ? kBuyText2007
                      : side == "売" ? kSellText2007
                                     : static_cast<int16_t>(147),
                      kValueBack);
    t.SetText(kRowNewClose, 1, master.GetCodeToStr("新規決済", m_order.isCloseOrder));
    // Kept so that OnLinkDataEvent can tell whether the next order differs in this respect and
    // needs a new layout.
    m_strShownNewClose = m_order.isCloseOrder;
    t.SetText(kRowNewClose, 3, master.GetCodeToStr("執行条件", m_order.orderType));
    t.SetText(kRowTrigger, 1, IsZero(m_order.triggerPrice) ? "-" : m_order.triggerPrice);
    t.SetText(kRowPrice, 1, IsZero(m_order.orderPrice) ? "-" : m_order.orderPrice);
    const bool trailing = !IsZero(m_order.trailDistance);
    // A distance other than zero shows 有 and the distance itself. Without one, order type "1"
    // shows 無 and the other types "-". A distance of "0.50" gives 有 and 0.50, while "0" on type
    // "1" gives 無 and "-".
    t.SetText(kRowTrail, 1, trailing ? "有" : m_order.orderType == "1" ? "無" : "-");
    t.SetText(kRowTrail, 3, trailing ? m_order.trailDistance : "-");
    t.SetText(kRowQuantity, 1, std::to_string(m_order.orderAmountValue) + "枚");
    // Type "3" shows its own date and time, taken from the first 12 characters; the other types
    // show the name of their code.
    t.SetText(kRowExpiry, 1,
              m_order.expirationType == "3"
                  ? toViewDate(m_order.expirationDatetime.substr(0, 12))
                  : master.GetCodeToStr("有効期限", m_order.expirationType));
    FillPartners();
    EnableByCondition();
    // Without partners the quantity is typed freely. With partners it is the sum of their
    // quantities, so FillPartners must have filled the list before this point.
    if (m_order.closeConditions.empty()) {
        m_pQuantity->setEnabled(true);
        m_pQuantitySpin->setEnabled(true);
    } else {
        OnGridEditKillFocus(m_pPartners);
    }
    m_expiry.Enable(ExpiryRadioGroup::AllowedForChange(m_order.orderType));
    SetEnableYukoDateTime(*m_expiry.Button(0), *m_expiry.Button(1), *m_expiry.Button(2),
                          *m_expiry.Button(3), *m_pDate, *m_pTime);
    // No expiry button is chosen yet, so date and time stay closed until OnExpiryClicked opens
    // them for a choice that needs them.
    m_pDate->setEnabled(false);
    m_pTime->setEnabled(false);
    // -1 means that the user has not touched the expiry, and OnConfirmClicked then sends an empty
    // type.
    m_nExpiryChoice = -1;
    update();
}

// Shows the partners in a list of at least three rows and puts copies of them into m_change. One
// partner gives count = 1 and three rows, of which rows 1 and 2 are padding with an empty first
// column; other methods recognise padding by that.
void Scr2007Form::FillPartners() {
    const std::vector<orderchange::PartnerRow> rows = orderchange::PartnerRows(m_order);
    const auto count = static_cast<uint32_t>(rows.size());
    m_pPartners->SetDataCount(std::max<uint32_t>(count, 3), false, true);
    for (uint32_t row = 0; row < count; ++row) {
        m_pPartners->SetCellValue(row, 0, toViewDate(rows[row].executed));
        m_pPartners->SetCellValue(row, 1, std::to_string(rows[row].remainder));
        m_pPartners->SetCellValue(row, 2, std::to_string(rows[row].quantity));
        m_pPartners->SetCellValue(row, 3, rows[row].price);
    }
    // The test is needed because count is unsigned: with no partners, count - 1 would wrap round
    // to a huge row number.
    if (count > 0) {
        m_pPartners->SetCellBackColor(0, 2, count - 1, 2, platform::ui::Rgb(255, 255, 255));
        m_pPartners->SetCellTextColor(0, 2, count - 1, 2, platform::ui::Rgb(0, 0, 0));
    }
    // Makes the quantity cells of the padding rows static, so that nothing can be typed where
    // there is no partner.
    for (uint32_t row = count; row < 3; ++row)
        m_pPartners->SetCellControl(static_cast<int>(row), 2, platform::grid::kControlStatic);
    // m_change gets records of its own, so the quantities written at confirmation do not alter
    // m_order. closeValue2 saves the order's own figure before any edit, to be compared with the
    // typed one later. Null entries are skipped.
    for (const auto& partner : m_order.closeConditions) {
        if (partner == nullptr)
            continue;
        auto copy = std::make_unique<CCloseCondition>();
        copy->DataCopy(*partner);
        copy->closeValue2 = partner->conditionValue1;
        m_change.closeConditions.push_back(std::move(copy));
    }
}

// Type "0" opens the price row, types "1" and "12" the trigger row, and other types neither.
// OnConfirmClicked reads the two fields by the same types, so a change here must be made there
// too.
void Scr2007Form::EnableByCondition() {
    const std::string& type = m_order.orderType;
    const bool price = type == "0";
    const bool trigger = type == "1" || type == "12";
    for (QWidget* w : {static_cast<QWidget*>(m_pPrice), static_cast<QWidget*>(m_pPriceSpin),
                       static_cast<QWidget*>(m_pPriceRate)})
        w->setEnabled(price);
    for (QWidget* w : {static_cast<QWidget*>(m_pTrigger), static_cast<QWidget*>(m_pTriggerSpin),
                       static_cast<QWidget*>(m_pTriggerRate)})
        w->setEnabled(trigger);
}

// Gives one number for each filled row, in row order, so that OnConfirmClicked can match them with
// its own count of rows. A filled row with a blank quantity still counts, as 0.
std::vector<int32_t> Scr2007Form::PartnerQuantities() const {
    std::vector<int32_t> quantities;
    for (uint32_t row = 0; row < static_cast<uint32_t>(m_pPartners->GetBodyRows()); ++row) {
        if (m_pPartners->GetCellValue(row, 0).empty())
            continue;
        quantities.push_back(std::atoi(m_pPartners->GetCellValue(row, 2).c_str()));
    }
    return quantities;
}

// Runs when an edit in the partner list ends and is also called from FillFromOrder. The order's
// quantity becomes the sum of the column: 3 and 2 give "5", and padding rows add 0. The field and
// its spin button are locked, since a typed total could disagree with the partners.
void Scr2007Form::OnGridEditKillFocus(QWidget* grid) {
    if (grid != m_pPartners)
        return;
    int64_t sum = 0;
    for (int32_t row = 0; row < m_pPartners->GetBodyRows(); ++row)
        sum += std::atoi(m_pPartners->GetCellValue(static_cast<uint32_t>(row), 2).c_str());
    m_pQuantity->SetWindowText(std::to_string(sum));
    m_pQuantity->setEnabled(false);
    m_pQuantitySpin->setEnabled(false);
}

// --- reopen and layout --------------------------------------------------------------------------

void Scr2007Form::OnLinkDataEvent(const std::string& key) {
    if (key != "LINK_ORDER_INFO")
        return;
    // The old subscription ends before the order is replaced, so a tick for the former pair does
    // not meet the new order.
    StopPrices();
    // Read now because FillFromOrder overwrites the remembered value.
    const std::string shownBefore = m_strShownNewClose;
    TakeHandedOverOrder();
    // Emptied at once, so the latest-rate buttons cannot put the former pair's rate into the new
    // order's fields while the request is still on its way.
    m_strBid.clear();
    m_strAsk.clear();
    m_strMid.clear();
    StartPrices();
    FillFromOrder();
    TakeHandedOverPrices();
    // A change sent for the former order may have left the button disabled.
    m_pConfirm->setEnabled(true);
    if (m_order.isCloseOrder != shownBefore)
        ApplyLayout(orderchange::ShowsPartners(m_order));
}

void Scr2007Form::ApplyLayout(bool partnerMode) {
    // Laid out in the form's pixels at its font size, below the partner list or, without it,
    // below the order table: the check box 3 and the confirm button 6 pixels down, the first
    // note 10 pixels below the button and the second right below the first. The controls keep
    // the across places and sizes the font size gave them.
    m_pPartnerCaption->setVisible(partnerMode);
    m_pPartners->setVisible(partnerMode);
    const QWidget* above = partnerMode ? static_cast<QWidget*>(m_pPartners) : &m_pLabels->Grid();
    // At the design font size the partner list ends at 369. The check box goes to 372, the button
    // to 375, the notes to 409 and 425, and the form ends at 444. Without the list the table ends
    // at 257 and the form at 332.
    const int32_t anchor = above->y() + above->height();
    m_pSkipConfirm->move(m_pSkipConfirm->x(), anchor + 3);
    m_pConfirm->move(m_pConfirm->x(), anchor + 6);
    m_pNote1->move(m_pNote1->x(), m_pConfirm->y() + m_pConfirm->height() + 10);
    m_pNote2->move(m_pNote2->x(), m_pNote1->y() + m_pNote1->height());
    // The form's design height is the least whose height at the font size reaches the margin
    // below the second note; the frame is sized to it.
    const int32_t bottom = m_pNote2->y() + m_pNote2->height() + kBottomMargin2007;
    const double ratio = GetSizeRatio();
    // The cast cuts off the fraction, so the first guess can fall short. With bottom = 400 and
    // ratio = 0.9 it is 444, which scales to 399; the loop raises it to 445, which scales to 400.
    int32_t height = static_cast<int32_t>(bottom / ratio);
    while (static_cast<int32_t>(height * ratio) < bottom)
        ++height;
    // The argument is a difference from the present design height. Going from 444 to 332 passes
    // 112, and going back passes -112. ChangeParentSize reads the design rectangle afterwards, so
    // it has to come last.
    ShrinkDesignHeight(GetDesignRect().height() - height);
    m_bPartnerMode = partnerMode;
    m_bLaidOut = true;
    ChangeParentSize(GetDesignRect());
}

// The base class applies the new font first, since ApplyLayout measures the controls as they then
// stand. Before the first layout there is nothing to restore, and the label grid may not exist
// yet.
void Scr2007Form::ChangeFont(int32_t entry, bool scale) {
    CKXFormView::ChangeFont(entry, scale);
    if (m_pLabels && m_bLaidOut) {
        m_pLabels->Rebuild();
        ApplyLayout(m_bPartnerMode);
    }
}

void Scr2007Form::ApplyEditColours(int32_t theme) {
    // The input colours while enabled; the disabled text on the form's background while
    // disabled, so a row that takes no input reads as part of the table.
    const auto colour = [theme](int32_t index) {
        const platform::ui::ColorRef c = ThemeManager()->GetColor(index, theme);
        // The colour value holds red in its lowest byte, then green, then blue, so 0x0000FF is
        // pure red. QColor takes the three in that order.
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    };
    for (QWidget* edit : {static_cast<QWidget*>(m_pTrigger), static_cast<QWidget*>(m_pPrice),
                          static_cast<QWidget*>(m_pQuantity), static_cast<QWidget*>(m_pTime),
                          static_cast<QWidget*>(m_pDate)}) {
        QPalette palette = edit->palette();
        // Both groups are set, so the fields keep their colours when the window is no longer the
        // active one.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, colour(14));
            palette.setColor(group, QPalette::Base, colour(15));
        }
        palette.setColor(QPalette::Disabled, QPalette::Text, colour(88));
        palette.setColor(QPalette::Disabled, QPalette::Base, colour(GetBackgroundColorIndex()));
        edit->setPalette(palette);
    }
}

// The quantity column of the partner list has fixed colours, black on white, which are set again
// after the theme has been applied. The count is tested for the same reason as in FillPartners.
void Scr2007Form::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    ApplyEditColours(theme);
    if (m_pLabels)
        m_pLabels->ApplyTheme();
    const auto count = static_cast<uint32_t>(m_order.closeConditions.size());
    if (count > 0) {
        m_pPartners->SetCellBackColor(0, 2, count - 1, 2, platform::ui::Rgb(255, 255, 255));
        m_pPartners->SetCellTextColor(0, 2, count - 1, 2, platform::ui::Rgb(0, 0, 0));
    }
}

// --- small actions ------------------------------------------------------------------------------

void Scr2007Form::OnChangeOrderConfirmNotUse() {
    // Brings the check box back in line with the login setting and then the caption with the check
    // box.
    m_pSkipConfirm->SetCheck(LoginInfoManager()->IsOrderConfirmNotUse() ? 1 : 0);
    OnSkipConfirmClicked();
}

// The caption says what a press will do: 変更 sends the change directly, 確認 opens the confirmation
// first.
void Scr2007Form::OnSkipConfirmClicked() {
    m_pConfirm->SetWindowText(m_pSkipConfirm->GetCheck() == 1 ? "変更" : "確認");
    m_pConfirm->update();
}

void Scr2007Form::OnOrderQtyButtonChange() {
    m_qtyButtons.Update();
}

void Scr2007Form::ResetLabel(int32_t row) {
    m_pLabels->SetNormal(row, 0);
}

// A choice other than the dated one puts the date back to its default and empties the time, so no
// half-entered expiry lingers. The stored choice is what OnConfirmClicked turns into the type
// code.
void Scr2007Form::OnExpiryClicked(int32_t choice) {
    if (choice != ExpiryRadioGroup::kDated) {
        SetDefaultDate(*m_pDate);
        m_pTime->SetWindowText("");
    }
    SetEnableYukoDateTime(*m_expiry.Button(0), *m_expiry.Button(1), *m_expiry.Button(2),
                          *m_expiry.Button(3), *m_pDate, *m_pTime);
    ResetLabel(kRowExpiry);
    m_nExpiryChoice = choice;
}

// Side code "3" copies the ask and "1" the bid; another code leaves the field alone. Until the
// first rate has arrived the text is empty, and a click blanks the field.
void Scr2007Form::OnLatestRateClicked(int32_t row) {
    CKXMaskedEdit* edit = row == kRowTrigger ? m_pTrigger : m_pPrice;
    if (m_order.buySellType == "3")
        edit->SetWindowText(m_strAsk);
    else if (m_order.buySellType == "1")
        edit->SetWindowText(m_strBid);
    ResetLabel(row);
}

void Scr2007Form::StepPrice(int32_t row, int32_t delta) {
    if (!HasOrder())
        return;
    CKXMaskedEdit* edit = row == kRowTrigger ? m_pTrigger : m_pPrice;
    const std::string text = GetSpinPriceValue(m_order.currencyPair, edit, delta);
    // An empty result means that there is no stepped price to show, and the typed text stays.
    if (!text.empty())
        edit->SetWindowText(text);
    ResetLabel(row);
}

// The step depends on the mode and index held in m_qtyState, which the quantity buttons share.
void Scr2007Form::StepQuantity(int32_t delta) {
    GetSpinQtyValue(m_pQuantity, delta, m_qtyState.mode, m_qtyState.index);
    ResetLabel(kRowQuantity);
}

void Scr2007Form::ShowBox(const std::string& text) {
    KXMessageBox(GetParentWnd(), text, std::string(), 0);
}

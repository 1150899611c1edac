/*
 * Makes and runs what the order-entry forms of one host window share: controls, colours, sizing,
 * confirmation choices, handed-over data and submission. A derived form builds its widgets in
 * BuildControls with the Make functions, which record them, the label grid aside, in m_controls;
 * scaling, theming and lookup by id work from that list. Product, order record, handed-over
 * positions and the skip and keep choices live in the host, so the form must not outlive it.
 * CreateForm has to run before the form is used. An order leaves through HandOverRecord at once,
 * or through OnCloseDialog after a confirmation; both end in the host's SubmitOrder.
 */
#include "COrderFormBase.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPalette>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <optional>

#include "KXBizManager/forms/ExpiryRadioGroup.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/records/CSoundInfo.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "OrderPresets.h"
#include "Scr2001Form.h"
#include "SettlementPanel.h"
#include "platform/ui/WindowOps.h"

namespace {

// Where a choice box keeps its colour indexes (SetBoxColours).
constexpr const char* kBoxTextColourIndex = "kxTextColourIndex";
constexpr const char* kBoxBackColourIndex = "kxBackColourIndex";

}  // namespace

namespace {

// Calls a handler when the watched widget loses the focus.
class FocusOutFilter2001 : public QObject {
public:
    explicit FocusOutFilter2001(std::function<void()> handler) : handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // A filter sees the event before the watched widget does, so the handler runs while the
        // widget has not yet done its own focus-out work.
        if (event->type() == QEvent::FocusOut && handler_)
            handler_();
        // False lets the event go on to the widget; true would swallow it and the widget would
        // never learn that it lost the focus.
        return false;
    }

private:
    std::function<void()> handler_;
};

// Takes unscaled design pixels. The font scaling is applied later, from the ids that CreateForm
// registers.
void Place2001(QWidget* widget, const platform::ui::Rect& rect) {
    widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
}

}  // namespace

// Only stores its arguments. The widgets wait for CreateForm, because BuildControls is virtual and
// a derived override cannot be reached from a base constructor.
COrderFormBase::COrderFormBase(Scr2001Form* host, int32_t tab, platform::ui::Size design)
    : m_pHost(host), m_nTab(tab), m_design(design) {}

COrderFormBase::~COrderFormBase() = default;

// Returns false, with no controls made, when the window itself cannot be created. The controls
// have to be built before the ids are collected, as only ids gathered here are registered for
// scaling.
bool COrderFormBase::CreateForm(QWidget* parent) {
    if (!Create(parent, platform::ui::Rect{0, 0, m_design.cx, m_design.cy}))
        return false;
    hide();
    BuildControls();
    // Every control follows the user's font size: scaled from where it was made.
    std::vector<int32_t> ids;
    for (const auto& [id, widget] : m_controls) {
        platform::ui::SetControlId(widget, id);
        ids.push_back(id);
    }
    if (m_pLabels) {
        // The label grid is not in m_controls, so it gets its control id here from the number in
        // its object name. It is not added to ids either; ChangeFont rebuilds it instead.
        platform::ui::SetControlId(&m_pLabels->Grid(), m_pLabels->Grid().objectName().toInt());
    }
    const std::vector<CColorInfo> colours = ControlColours();
    SetControlInfo(colours.data(), static_cast<int32_t>(colours.size()), ids.data(),
                   static_cast<int32_t>(ids.size()), nullptr, 0, false);
    // Masked edits and date pickers take their colours from a palette, not from the control table
    // above, so they are coloured separately once they exist.
    ApplyEditColours(-1);
    return true;
}

void COrderFormBase::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    ApplyEditColours(theme);
    // The buttons and boxes hold colours, not indexes: they take the new theme's here.
    for (const auto& [id, widget] : m_controls) {
        if (auto* button = dynamic_cast<CKXButton*>(widget)) {
            ApplyButtonLook(button);
            button->update();
        } else if (auto* box = dynamic_cast<CKXCheckBoxBase*>(widget)) {
            // SetBoxColours left these on the box. A box that never went through it has no valid
            // properties and keeps the colours it has.
            const QVariant text = box->property(kBoxTextColourIndex);
            const QVariant back = box->property(kBoxBackColourIndex);
            if (text.isValid() && back.isValid())
                SetBoxColours(box, static_cast<int16_t>(text.toInt()),
                              static_cast<int16_t>(back.toInt()), theme);
            box->update();
        }
    }
}

// Sets the colours and remembers their indexes on the widget itself, so that ChangeTheme can look
// them up again in the new theme. Colours set on a box by another way would be replaced by the
// remembered ones at the next theme change.
void COrderFormBase::SetBoxColours(CKXCheckBoxBase* box, int16_t text, int16_t back,
                                   int32_t theme) {
    box->setProperty(kBoxTextColourIndex, text);
    box->setProperty(kBoxBackColourIndex, back);
    box->SetColorIndex(text, back, theme);
}

void COrderFormBase::ApplyEditColours(int32_t theme) {
    const auto colour = [theme](int32_t index) {
        // Red is in the lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
        const platform::ui::ColorRef c = ThemeManager()->GetColor(index, theme);
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    };
    const QColor text = colour(kColorEditText);
    const QColor back = colour(kColorEditBack);
    const QColor disabledText = colour(kColorEditDisabledText);
    // A disabled field takes the form's own background colour, so it blends into the form.
    const QColor disabledBack = colour(GetBackgroundColorIndex());
    for (const auto& [id, widget] : m_controls) {
        // The palette reaches a date picker's own text field too.
        if (dynamic_cast<CKXMaskedEdit*>(widget) == nullptr &&
            qobject_cast<QDateTimeEdit*>(widget) == nullptr)
            continue;
        // Starts from the widget's present palette, so roles not set below keep their colours.
        QPalette palette = widget->palette();
        // Both groups are set, otherwise the fields would change colour when the window loses
        // activation.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::Base, back);
        }
        palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
        palette.setColor(QPalette::Disabled, QPalette::Base, disabledBack);
        widget->setPalette(palette);
    }
}

// Used when the visible part of the form grows or shrinks. The form is resized first, then the
// host's frame is fitted to it, but only if this form has been shown and is the active tab; a form
// in the background must not resize the frame around another one.
void COrderFormBase::SetDesignHeight(int32_t height) {
    m_design.cy = height;
    FitToDesign();
    if (m_bShown && m_pHost->ActiveForm() == this)
        m_pHost->FitFrameToForm(*this);
}

// Returns null for an unknown id. The label grid is not found here, as it is kept outside
// m_controls.
QWidget* COrderFormBase::Control(int32_t id) const {
    for (const auto& [controlId, widget] : m_controls) {
        if (controlId == id)
            return widget;
    }
    return nullptr;
}

// --- control making -----------------------------------------------------------------------------

CKXRadioButton* COrderFormBase::MakeRadio(int32_t id, const char* text, platform::ui::Rect rect,
                                          bool groupStart, std::function<void()> onClick) {
    auto* radio = new CKXRadioButton(this);
    radio->setObjectName(QString::number(id));
    radio->SetWindowText(text);
    radio->SetGroupStart(groupStart);
    // Goes through SetBoxColours, not SetColorIndex, so the colours follow a theme change.
    SetBoxColours(radio, kColorNeutralText, kColorNeutralBack);
    radio->setFocusPolicy(Qt::StrongFocus);
    Place2001(radio, rect);
    // An empty handler is not connected, since calling an empty std::function throws. Qt emits
    // clicked for a user's click but not for setChecked.
    if (onClick)
        connect(radio, &QAbstractButton::clicked, this, [onClick] { onClick(); });
    m_controls.emplace_back(id, radio);
    return radio;
}

CKXCheckButton* COrderFormBase::MakeCheck(int32_t id, const char* text, platform::ui::Rect rect,
                                          std::function<void()> onClick) {
    auto* check = new CKXCheckButton(this);
    check->setObjectName(QString::number(id));
    check->SetWindowText(text);
    SetBoxColours(check, kColorNeutralText, CKXFormView::kDefaultBackgroundColorIndex);
    check->setFocusPolicy(Qt::StrongFocus);
    Place2001(check, rect);
    if (onClick)
        connect(check, &QAbstractButton::clicked, this, [onClick] { onClick(); });
    m_controls.emplace_back(id, check);
    return check;
}

CKXButton* COrderFormBase::MakeButton(int32_t id, const char* text, platform::ui::Rect rect,
                                      std::function<void()> onClick) {
    auto* button = new CKXButton(this);
    button->setObjectName(QString::number(id));
    button->SetWindowText(text);
    ApplyButtonLook(button);
    button->setFocusPolicy(Qt::StrongFocus);
    Place2001(button, rect);
    if (onClick)
        connect(button, &QAbstractButton::clicked, this, [onClick] { onClick(); });
    // Despite the function's name any widget will do: the button gets its normal look back
    // whenever it loses the focus.
    OnEditLosesFocus(button, [button] { ApplyButtonLook(button); });
    m_controls.emplace_back(id, button);
    return button;
}

CKXStatic* COrderFormBase::MakeStatic(int32_t id, const char* text, platform::ui::Rect rect) {
    auto* label = new CKXStatic(this);
    label->setObjectName(QString::number(id));
    label->SetWindowText(text);
    label->SetColorIndex(kColorNeutralText, kColorNeutralBack);
    Place2001(label, rect);
    m_controls.emplace_back(id, label);
    return label;
}

namespace {
// Makes and places an edit but does not record it; the caller has to add it to m_controls, or it
// misses scaling, palette colours and lookup. The character set and length limit alone do not make
// the text a valid number, so the value still needs checking.
CKXMaskedEdit* NewEdit(QWidget* parent, int32_t id, const platform::ui::Rect& rect,
                       const char* valid, int32_t limit) {
    auto* edit = new CKXMaskedEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->DisableMask();
    edit->SetValidChars(std::string_view(valid));
    edit->setMaxLength(limit);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place2001(edit, rect);
    return edit;
}
}  // namespace

CKXMaskedEdit* COrderFormBase::MakePriceEdit(int32_t id, platform::ui::Rect rect) {
    // Eight characters include the decimal point: 1234.567 just fits.
    CKXMaskedEdit* edit = NewEdit(this, id, rect, "1234567890.", 8);
    m_controls.emplace_back(id, edit);
    return edit;
}

CKXMaskedEdit* COrderFormBase::MakeQtyEdit(int32_t id, platform::ui::Rect rect) {
    // Digits only and at most five of them, so the largest quantity that can be typed is 99999.
    CKXMaskedEdit* edit = NewEdit(this, id, rect, "1234567890", 5);
    m_controls.emplace_back(id, edit);
    return edit;
}

CKXMaskedEdit* COrderFormBase::MakeTimeEdit(int32_t id, platform::ui::Rect rect) {
    // Four digits without a separator. Unlike the price and quantity edits, the text is then
    // aligned left.
    CKXMaskedEdit* edit = NewEdit(this, id, rect, "1234567890", 4);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_controls.emplace_back(id, edit);
    return edit;
}

QDateTimeEdit* COrderFormBase::MakeDatePicker(int32_t id, platform::ui::Rect rect) {
    auto* picker = new QDateTimeEdit(this);
    picker->setObjectName(QString::number(id));
    picker->setDisplayFormat("yyyy/MM/dd");
    picker->setCalendarPopup(true);
    Place2001(picker, rect);
    SetDefaultDate(*picker);
    m_controls.emplace_back(id, picker);
    return picker;
}

OrderSpinButton* COrderFormBase::MakeSpin(int32_t id, platform::ui::Rect rect,
                                          std::function<void(int32_t)> onStep) {
    auto* spin = new OrderSpinButton(this, std::move(onStep));
    spin->setObjectName(QString::number(id));
    Place2001(spin, rect);
    m_controls.emplace_back(id, spin);
    return spin;
}

// installEventFilter does not take ownership, so m_filters keeps the filter alive; without it the
// filter would be destroyed at the end of this function and the handler would never run. With
// several filters on one widget, the one installed last runs first.
void COrderFormBase::OnEditLosesFocus(QWidget* edit, std::function<void()> handler) {
    auto filter = std::make_unique<FocusOutFilter2001>(std::move(handler));
    edit->installEventFilter(filter.get());
    m_filters.push_back(std::move(filter));
}

void COrderFormBase::MakeLabelGrid(int32_t id, platform::ui::Rect rect) {
    m_pLabels = std::make_unique<OrderLabelGrid>(this, id, rect);
    // Put at the bottom of the stacking order, so the inputs that lie over the grid stay visible
    // and clickable.
    m_pLabels->Grid().lower();
}

// The caption and the list are child widgets of the form, while the returned panel belongs to the
// caller. The panel is given the design height as it stands at this call, so a later
// SetDesignHeight does not alter the value passed.
std::unique_ptr<SettlementPanel> COrderFormBase::MakeSettlementPanel(
    int32_t captionId, platform::ui::Rect caption, int16_t captionBack, int32_t gridId,
    platform::ui::Rect grid, int32_t share) {
    CKXStatic* label = MakeStatic(captionId, "■決済相手情報", caption);
    label->SetColorIndex(kColorNeutralText, captionBack);
    auto* list = new CKXGrid(this);
    list->setObjectName(QString::number(gridId));
    Place2001(list, grid);
    // Follows the user's font size with the other controls.
    m_controls.emplace_back(gridId, list);
    return std::make_unique<SettlementPanel>(*this, label, list, m_design.cy, share);
}

// --- confirmation controls ----------------------------------------------------------------------

void COrderFormBase::MakeConfirmControls(int32_t skipId, int32_t keepId, int32_t confirmId,
                                         int32_t clearId, platform::ui::Point skipAt,
                                         platform::ui::Point confirmAt) {
    // The four controls hang on two anchor points. The offsets 160 (second check) and 104 (second
    // button) are repeated in MoveConfirmControls and must be changed in both places.
    m_pSkipConfirm = MakeCheck(skipId, "確認画面を表示しない。",
                               {skipAt.x, skipAt.y, skipAt.x + 150, skipAt.y + 16},
                               [this] { OnSkipConfirmClicked(); });
    m_pKeepScreen = MakeCheck(keepId, "注文画面を残す。",
                              {skipAt.x + 160, skipAt.y, skipAt.x + 290, skipAt.y + 16},
                              [this] { OnKeepScreenClicked(); });
    m_pConfirm = MakeButton(confirmId, "確認",
                            {confirmAt.x, confirmAt.y, confirmAt.x + 96, confirmAt.y + 26}, [this] {
                                // The host decides first whether the click counts; when it
                                // refuses, no order processing starts.
                                if (m_pHost->TakesOrderClick())
                                    OnConfirmClicked();
                            });
    m_pClear = MakeButton(clearId, "クリア",
                          {confirmAt.x + 104, confirmAt.y, confirmAt.x + 200, confirmAt.y + 26},
                          [this] { OnClearClicked(); });
}

void COrderFormBase::MoveConfirmControls(platform::ui::Point skipAt,
                                         platform::ui::Point confirmAt) {
    // The four controls are made together, so the confirm button stands for them all. A form
    // without a confirmation has none to move.
    if (!m_pConfirm)
        return;
    // Design coordinates, at the form's current size.
    const double r = GetSizeRatio();
    // The cast cuts off fractions: x = 170 at a ratio of 1.25 gives 212.5 and so 212.
    const auto at = [r](int32_t x, int32_t y) {
        return QPoint(static_cast<int32_t>(x * r), static_cast<int32_t>(y * r));
    };
    m_pSkipConfirm->move(at(skipAt.x, skipAt.y));
    m_pKeepScreen->move(at(skipAt.x + 160, skipAt.y));
    m_pConfirm->move(at(confirmAt.x, confirmAt.y));
    m_pClear->move(at(confirmAt.x + 104, confirmAt.y));
}

// The caption tells what the click will do: 注文 submits at once, 確認 opens the confirmation screen
// first.
void COrderFormBase::SetConfirmCaption(bool skip) {
    if (m_pConfirm) {
        m_pConfirm->SetWindowText(skip ? "注文" : "確認");
        m_pConfirm->update();
    }
}

void COrderFormBase::OnSkipConfirmClicked() {
    const bool skip = IsChecked(m_pSkipConfirm);
    SetConfirmCaption(skip);
    // Kept in the host rather than in this form, so the other tabs pick the choice up in
    // SyncConfirmChecks when they are activated.
    m_pHost->SetSkipConfirmState(skip ? 1 : 0);
}

void COrderFormBase::OnKeepScreenClicked() {
    m_pHost->SetKeepScreenState(IsChecked(m_pKeepScreen) ? 1 : 0);
}

// Brings the checks and the caption in line with the host's effective choices. The keep choice is
// also written back to the host as a definite 1 or 0; the skip choice is only read.
void COrderFormBase::SyncConfirmChecks() {
    const bool skip = m_pHost->EffectiveSkipConfirm();
    if (m_pSkipConfirm)
        m_pSkipConfirm->SetCheck(skip ? 1 : 0);
    SetConfirmCaption(skip);
    const bool keep = m_pHost->EffectiveKeepScreen();
    if (m_pKeepScreen)
        m_pKeepScreen->SetCheck(keep ? 1 : 0);
    m_pHost->SetKeepScreenState(keep ? 1 : 0);
}

// Takes the login setting itself, not the host's effective value, so it replaces a choice made on
// the screen before.
void COrderFormBase::OnChangeOrderConfirmNotUse() {
    const bool skip = LoginInfoManager()->IsOrderConfirmNotUse();
    m_pHost->SetSkipConfirmState(skip ? 1 : 0);
    if (m_pSkipConfirm)
        m_pSkipConfirm->SetCheck(skip ? 1 : 0);
    SetConfirmCaption(skip);
}

void COrderFormBase::OnChangeOrderLeaveNotUse() {
    // As with the skip setting, the new login value overrides what was ticked here.
    const bool keep = LoginInfoManager()->IsOrderLeaveNotUse();
    m_pHost->SetKeepScreenState(keep ? 1 : 0);
    if (m_pKeepScreen)
        m_pKeepScreen->SetCheck(keep ? 1 : 0);
}

void COrderFormBase::EnableConfirmButton(bool enable) {
    if (m_pConfirm)
        m_pConfirm->setEnabled(enable);
}

// --- activation ---------------------------------------------------------------------------------

void COrderFormBase::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The base sizes the form at its design size, but its controls already stand where the
    // user's font put them when the form is first shown after a tab switch.
    FitToDesign();
    // From now on SetDesignHeight may resize the host's frame and ChangeFont rebuilds the labels.
    m_bShown = true;
}

// The width comes from the template but the height from m_design.cy, which SetDesignHeight can
// change. A 530 by 352 design at a ratio of 1.25 becomes 662 by 440, fractions cut off.
void COrderFormBase::FitToDesign() {
    const double ratio = GetSizeRatio();
    resize(static_cast<int32_t>(GetDesignRect().width() * ratio),
           static_cast<int32_t>(m_design.cy * ratio));
}

void COrderFormBase::ChangeFont(int32_t entry, bool scale) {
    CKXFormView::ChangeFont(entry, scale);
    // The base sizes the form by its whole template; the form shows only its design height (the
    // settlement list's band left out while the list is hidden), as when it was opened.
    if (m_design.cy > 0)
        FitToDesign();
    // The label grid was not registered for scaling with the other controls, so it is laid out
    // again here, once the form has been shown.
    if (m_pLabels && m_bShown)
        m_pLabels->Rebuild();
}

void COrderFormBase::OnLaterActivation() {
    // Handed-over positions take precedence: the form is filled from them instead of being reset,
    // which would wipe what the sending screen asked for. A form that does not take positions
    // resets even if the host holds some.
    if (TakesHandedOverPositions() && !m_pHost->HandedOverPositions().positions.empty()) {
        FillSettlementList();
        SetTabInProgress(true);
        FocusFirstGroup();
    } else {
        ResetForm();
    }
    // The streaming form has no confirmation: it leaves the shared choices alone.
    if (m_nTab != Scr2001Form::kTabStreaming)
        SyncConfirmChecks();
    SetFocusControlInit(nullptr);
}

void COrderFormBase::OnClearClicked() {
    ResetForm();
    // Lifts the lock that TakeHandedOverPositions put on the two if-done tabs, and enables the
    // streaming tab as well.
    m_pHost->EnableTabs(
        {Scr2001Form::kTabIfDone, Scr2001Form::kTabIfDoneOco, Scr2001Form::kTabStreaming}, true);
}

// --- side colours ------------------------------------------------------------------------------

int16_t COrderFormBase::SideBackColour(int32_t side) {
    // Side 0 is buy and 1 is sell; another value, such as -1 for no choice, gives the neutral
    // colour.
    return side == 0 ? kColorBuyBack : side == 1 ? kColorSellBack : kColorNeutralBack;
}

int16_t COrderFormBase::SideTextColour(int32_t side) {
    return side < 0 ? kColorNeutralText : kColorSideText;
}

void COrderFormBase::PaintSideControls(const std::vector<CKXCheckBoxBase*>& boxes,
                                       const std::vector<CKXStatic*>& labels, int16_t text,
                                       int16_t back) {
    for (CKXCheckBoxBase* box : boxes) {
        // Boxes go through SetBoxColours so that the side colour, not the neutral one from their
        // creation, comes back after a theme change.
        SetBoxColours(box, text, back);
        box->update();
    }
    for (CKXStatic* label : labels) {
        label->SetColorIndex(text, back);
        label->update();
    }
}

void COrderFormBase::StartProductPrices() {
    // Without a product there is no price to ask for.
    if (m_pHost->Product().empty())
        return;
    m_pHost->RequestLatestPrice();
    // The latest price is requested on every call with a product, but the subscription is started
    // here only while the host does not yet count as opened.
    if (!m_pHost->IsOpened())
        m_pHost->SetPriceSubscription(true);
}

// --- link data handed to the screen ------------------------------------------------------------

void COrderFormBase::TakeHandedOverPositions(const CLinkPositionInfo* positions) {
    // Null means nothing was handed over: the host's present list and the tabs stay as they are.
    if (positions == nullptr)
        return;
    CLinkPositionInfo& list = m_pHost->HandedOverPositions();
    // The new positions replace the old ones; without this, a second hand-over would settle the
    // earlier positions too.
    list.ClearAll();
    for (const auto& position : positions->positions) {
        if (position == nullptr)
            continue;
        // The host's list owns records of its own, filled from the sender's, so it does not hold
        // the sender's pointers.
        auto copy = std::make_unique<CPositionData>();
        copy->DataCopy(*position);
        list.positions.push_back(std::move(copy));
    }
    // The if-done tabs stay closed until クリア enables them again.
    m_pHost->EnableTabs({Scr2001Form::kTabIfDone, Scr2001Form::kTabIfDoneOco}, false);
}

void COrderFormBase::TakeHandedOverCurrency(const CLinkCurrencyInfo& currency) {
    m_bCurrencyInfoGiven = true;
    // Side and price are kept even when no product came with them, so they are stored before the
    // early return.
    m_strLinkSide = currency.secondText;
    m_strLinkPrice = currency.thirdText;
    if (currency.firstText.empty())
        return;
    m_pHost->SetProduct(currency.firstText);
    QComboBox* combo = m_pHost->ProductCombo();
    // A product found in the list is fixed. If it is not listed, the selection and the host's
    // product are both emptied, so the host never holds a product that the box does not show, and
    // the user may choose one.
    if (SelCodeCombo(combo, currency.firstText) >= 0) {
        combo->setEnabled(false);
    } else {
        combo->setEnabled(true);
        combo->setCurrentIndex(-1);
        m_pHost->SetProduct(std::string());
    }
}

// Here the position decides the product, so one missing from the box is added to it, where
// TakeHandedOverCurrency would drop it. The box is locked even if the product was already the
// current one.
void COrderFormBase::ShowSettledProduct(const std::string& product) {
    if (product != m_pHost->Product()) {
        m_pHost->SetProduct(product);
        QComboBox* combo = m_pHost->ProductCombo();
        if (SelCodeCombo(combo, product) < 0 && combo != nullptr) {
            combo->addItem(QString::fromStdString(product), QString::fromStdString(product));
            SelCodeCombo(combo, product);
        }
    }
    if (QComboBox* combo = m_pHost->ProductCombo())
        combo->setEnabled(false);
}

// --- quantity and price helpers -----------------------------------------------------------------

void COrderFormBase::MakeQtyButtons(int32_t modeId, const std::array<int32_t, 4>& valueIds,
                                    platform::ui::Rect first, CKXMaskedEdit* quantity) {
    // The group makes its buttons through MakeButton, so they are recorded, scaled and themed like
    // the others. The mode is held in the host's state, not in this form.
    m_qtyButtons.Make(
        [this](int32_t id, const char* text, platform::ui::Rect rect, std::function<void()> click) {
            return MakeButton(id, text, rect, std::move(click));
        },
        modeId, valueIds, first, m_pHost->QtyButtonState(),
        [this] { m_pHost->OnOrderQtyButtonChange(); });
    (void)quantity;
}

void COrderFormBase::MakeExpiryRadios(ExpiryRadioGroup& group, const std::array<int32_t, 4>& ids,
                                      const std::array<platform::ui::Rect, 4>& rects,
                                      std::function<void(int32_t)> onChoice) {
    // The radios are made through MakeRadio for the same reason: they join m_controls and follow
    // font and theme.
    group.Make(
        [this](int32_t id, const char* text, platform::ui::Rect rect, bool groupStart,
               std::function<void()> click) {
            return MakeRadio(id, text, rect, groupStart, std::move(click));
        },
        ids, rects, std::move(onChoice));
}

void COrderFormBase::InitQtyButtonMode() {
    m_qtyButtons.InitMode();
    OnOrderQtyButtonChange();
}

void COrderFormBase::OnOrderQtyButtonChange() {
    m_qtyButtons.Update();
}

void COrderFormBase::StepQuantity(CKXMaskedEdit& quantity, int32_t delta) {
    // The step depends on the quantity button mode and the button chosen in the host; the helper
    // changes the edit itself.
    GetSpinQtyValue(&quantity, delta, m_pHost->QtyButtonMode(), m_pHost->QtyButtonIndex());
}

void COrderFormBase::StepPrice(CKXMaskedEdit& edit, int32_t delta) {
    // An empty result means there is no new price, and the edit keeps its text.
    const std::string text = GetSpinPriceValue(m_pHost->Product(), &edit, delta);
    if (!text.empty())
        edit.SetWindowText(text);
}

// A buy is priced at the ask and a sell at the bid; with no side chosen yet, the mid rate is used.
std::string COrderFormBase::LatestRateFor(const std::string& sideCode) const {
    if (sideCode == kSideBuy)
        return m_pHost->Ask();
    if (sideCode == kSideSell)
        return m_pHost->Bid();
    return m_pHost->Mid();
}

// --- presets ------------------------------------------------------------------------------------

std::string COrderFormBase::PresetQuantity() const {
    // Trimmed, so a preset of blanks counts as not set.
    return Trimmed(LoginInfoManager()->GetPreSetInfo()->PresetNUM);
}

int32_t COrderFormBase::PresetExpiryIndex() const {
    return PresetExpiryButtonIndex(
        Trimmed(LoginInfoManager()->GetPreSetInfo()->PresetYukoKigenKBN));
}

// Fills in the user's preset quantity and checks the same preset expiry in the groups given. A
// preset that is not set leaves its control untouched, so defaults have to be in place before this
// call.
void COrderFormBase::ApplyPresets(
    CKXMaskedEdit& quantity,
    std::initializer_list<const std::vector<CKXRadioButton*>*> expiryGroups) {
    const std::string preset = PresetQuantity();
    if (!preset.empty())
        quantity.SetWindowText(preset);
    if (expiryGroups.size() == 0)
        return;
    const int32_t expiry = PresetExpiryIndex();
    // Negative means that no expiry button matches the preset.
    if (expiry < 0)
        return;
    for (const std::vector<CKXRadioButton*>* group : expiryGroups)
        CheckOnly(*group, expiry);
}

std::string COrderFormBase::PresetShiftedPrice(const std::string& rate,
                                               const std::string& sideCode) const {
    const std::string offset = Trimmed(LoginInfoManager()->GetPreSetInfo()->PresetKakakuKIN);
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(m_pHost->Product());
    // With no offset set, or no master data to tell the tick size, the rate text is returned
    // unchanged.
    if (offset.empty() || master == nullptr)
        return rate;
    const double ticks = std::atof(offset.c_str());
    const double shift = ticks * master->tickPriceValue;
    // The offset counts ticks, added for a buy and subtracted otherwise. With rate 1.1000, offset
    // 10, a tick of 0.0001 and four decimals, a buy gives 1.1010 and a sell 1.0990.
    const double value = std::atof(rate.c_str()) + (sideCode == kSideBuy ? shift : -shift);
    const std::string format = MasterManager()->GetPriceFormat(m_pHost->Product());
    // Round at the product's decimals before printing, so 150 + 5 × 0.001 never prints as
    // 150.004 from a binary fraction just below.
    const double scale = std::pow(10.0, master->priceDecimals);
    const double rounded = std::round(value * scale) / scale;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", master->priceDecimals, rounded);
    (void)format;
    return text;
}

// --- confirmation -------------------------------------------------------------------------------

bool COrderFormBase::ShowErrors(const std::string& text) {
    // Stored even when empty, so the texts of an earlier failed check do not linger. The return
    // value is true when there were errors and the caller has to stop.
    m_strLastCheck = text;
    if (text.empty())
        return false;
    KXMessageBox(m_pHost->FrameWindow(), text, std::string(), 0);
    return true;
}

// The host's order record must be complete before this call, as both ways out use it: direct
// submission, or the confirmation screen. The positions are used only for the latter.
void COrderFormBase::HandOverRecord(const std::string& confirmScreen, const std::string& kind,
                                    CLinkPositionInfo* positions) {
    if (IsChecked(m_pSkipConfirm)) {
        m_pHost->SubmitOrder();
        return;
    }
    // The confirmation takes its modes and records while it opens; they are withdrawn when it
    // has ended, so one that does not open leaves no mode for the next screen that reads the
    // keys, and no record of this screen for the next order entry to take.
    ScopedLinkText operation(*this, "ORDER_REGISTER_MODIFY", "1");
    // An optional, because the item is made only for a non-empty kind yet must live until
    // OpenDialog returns. Declared inside the if, it would be withdrawn before the confirmation
    // opened.
    std::optional<ScopedLinkText> kindItem;
    if (!kind.empty())
        kindItem.emplace(*this, "ORDER_IFDONE_OCO", kind);
    ScopedLinkHandOver record(*this, "LINK_REGISTORDER_INFO", &m_pHost->OrderRecord());
    ScopedLinkHandOver settled(*this, "LINK_POSITION_INFO", positions);
    ScopedLinkText accept(*this, "ORDER_CONFIRM_ACCEPT", "1");
    OpenDialog(confirmScreen, std::string(), 3, nullptr, platform::ui::Point{-1, -1});
}

void COrderFormBase::OnCloseDialog(const std::string& screenNo, int32_t result) {
    // Only result 1 from the form's own confirmation screen submits; another dialog or another
    // result leaves the order unsent.
    if (result == 1 && IsConfirmScreen(screenNo))
        m_pHost->SubmitOrder();
}

// --- keyboard -----------------------------------------------------------------------------------

void COrderFormBase::RegisterFocusGroups(std::vector<std::vector<QWidget*>> groups) {
    // Slots are shifted by one: tab 0 uses slot 1, so slot 0 is not taken by a form. The other
    // focus calls here use the same shift.
    m_pHost->FocusGroups(1 + m_nTab) = std::move(groups);
}

void COrderFormBase::FocusFirstGroup(bool backward) {
    m_pHost->MoveFocusByGroup(backward, nullptr, 1 + m_nTab);
}

// Qt calls this for Tab (next is true) and Shift+Tab. When the form's groups have no further stop,
// the focus passes to the host's groups, in the same direction.
bool COrderFormBase::focusNextPrevChild(bool next) {
    // Set only while the focus moves, so handlers that run during the change can tell it from a
    // mouse click.
    m_bTabInProgress = true;
    QWidget* focused = focusWidget();
    if (m_pHost->MoveFocusByGroup(!next, focused, 1 + m_nTab) == nullptr)
        m_pHost->FocusHostGroups(!next);
    m_bTabInProgress = false;
    // True tells Qt that the key was dealt with, so its own tab order does not move the focus a
    // second time.
    return true;
}

// --- small helpers ------------------------------------------------------------------------------

void COrderFormBase::ApplyButtonLook(CKXButton* button) {
    if (!button)
        return;
    // Called at creation, on losing the focus and on a theme change, so it has to stay repeatable
    // without side effects.
    button->SetImageFile(100, 101, 102);
    button->SetColorIndex(kColorButtonText, -1);
}

int32_t COrderFormBase::CheckedIndex(const std::vector<CKXRadioButton*>& group) {
    return ExpiryRadioGroup::CheckedIn(group);
}

void COrderFormBase::CheckOnly(const std::vector<CKXRadioButton*>& group, int32_t index) {
    ExpiryRadioGroup::CheckOnlyIn(group, index);
}

std::string COrderFormBase::Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone becomes empty. Past this point a non-blank character exists, so the
    // search from the end must find one too.
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

/*
 * Hosts the order forms behind one product combo box and one tab strip, and keeps product, prices,
 * focus and window size in step between them. Create makes the host's own row, OnInitialUpdate
 * then makes the strip and the forms, and a form's own initialisation waits until its tab is first
 * selected. A product change drops the old price subscription, lets the active form reset, then
 * asks for a new price and subscribes again. Settings broadcasts are passed on to the forms they
 * concern. Keyboard focus walks the host's groups and crosses into the active form at either end.
 */
#include "Scr2001Form.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>

#include "COrderFormBase.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/CurrencyPairUtil.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "OrderForms.h"
#include "platform/core/IniFile.h"
#include "platform/ui/WindowOps.h"

namespace {

struct TabInfo {
    const char* title;
    const char* screenNo;
    const char* defaultTitle;
};
// Indexed directly by Scr2001Form::Tab, so the rows must stay in the enum's order. The blanks
// around some titles are part of the text handed to the strip.
constexpr TabInfo kTabs[Scr2001Form::kTabCount] = {
    {"  単一  ", "2001", "単一注文"},
    {"　IfDone  ", "2002", "IfDone"},
    {"  OCO  ", "2003", "OCO"},
    {" IfDoneOCO ", "2004", "IfDoneOCO"},
    {"ストリーミング", "2005", "ストリーミング"},
};

double FontRate() {
    return FontManager()->GetFontRate();
}

}  // namespace

const char* Scr2001Form::TabTitle(int32_t tab) {
    return tab >= 0 && tab < kTabCount ? kTabs[tab].title : "";
}
const char* Scr2001Form::TabScreenNo(int32_t tab) {
    return tab >= 0 && tab < kTabCount ? kTabs[tab].screenNo : "";
}
const char* Scr2001Form::DefaultScreenTitle(int32_t tab) {
    return tab >= 0 && tab < kTabCount ? kTabs[tab].defaultTitle : "";
}

Scr2001Form::Scr2001Form() {
    m_OrderRecord.ClearAll();
}

Scr2001Form::~Scr2001Form() {
    ClearSplitOrders();
    // The forms are child windows; they go with this widget. Forget them first so nothing
    // reaches them through the host while Qt deletes the children.
    m_pForms.fill(nullptr);
}

// Makes only the host's own row; the strip and the forms follow in OnInitialUpdate. Code that can
// run between the two must therefore accept a null m_pTab and null forms.
bool Scr2001Form::Create(QWidget* parent) {
    if (!CKXFormView::Create(parent, platform::ui::Rect{0, 0, kTemplateWidth, kTemplateHeight}))
        return false;
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QString::number(kIdProductCombo));
    // Wide enough for the longest pair with its name ("SEK/JPY(スウェーデンクローナ/円)").
    m_pCombo->setGeometry(6, 5, 212, 20);
    m_pCombo->installEventFilter(this);
    // Qt emits activated only when the user picks an entry, also when it is the same one again.
    // Selecting by setCurrentIndex does not come through here.
    connect(m_pCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { CKXFormView::OnSelchangeCodeCombo(); });
    m_pPositionListButton = new CKXButton(this);
    m_pPositionListButton->setObjectName(QString::number(kIdPositionListButton));
    m_pPositionListButton->SetWindowText("建玉一覧");
    m_pPositionListButton->setGeometry(kTemplateWidth - 176, 4, 84, 22);
    connect(m_pPositionListButton, &QAbstractButton::clicked, this,
            [this] { ActiveScreen("3004", std::string()); });
    m_pOrderListButton = new CKXButton(this);
    m_pOrderListButton->setObjectName(QString::number(kIdOrderListButton));
    m_pOrderListButton->SetWindowText("注文一覧");
    m_pOrderListButton->setGeometry(kTemplateWidth - 88, 4, 84, 22);
    connect(m_pOrderListButton, &QAbstractButton::clicked, this,
            [this] { ActiveScreen("3003", std::string()); });
    for (CKXButton* button : {m_pPositionListButton, m_pOrderListButton}) {
        ApplyButtonLook(button, false);
        button->installEventFilter(this);
    }
    // Made after the form itself: shown explicitly, as children added to a visible widget are
    // not shown with it.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pCombo, m_pPositionListButton, m_pOrderListButton})
        control->show();
    // The three follow the user's font size like the forms' controls.
    const int32_t ids[] = {kIdProductCombo, kIdPositionListButton, kIdOrderListButton};
    platform::ui::SetControlId(m_pCombo, kIdProductCombo);
    platform::ui::SetControlId(m_pPositionListButton, kIdPositionListButton);
    platform::ui::SetControlId(m_pOrderListButton, kIdOrderListButton);
    SetControlInfo(nullptr, 0, ids, 3, nullptr, 0, false);
    return true;
}

// A null button is accepted because callers pass the result of a dynamic_cast or a member that may
// not be made yet.
void Scr2001Form::ApplyButtonLook(CKXButton* button, bool focused) {
    if (!button)
        return;
    // Image state 3 is the normal look, 2 the focused one.
    button->SetImageFile(100, 101, focused ? 101 : -1);
    button->SetColorIndex(23, -1);
    button->update();
}

COrderFormBase* Scr2001Form::Form(int32_t tab) const {
    return tab >= 0 && tab < kTabCount ? m_pForms[tab] : nullptr;
}

void Scr2001Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    m_pTab = std::make_unique<CKXTabCtrl>();
    m_pTab->Create(CKXTabCtrl::STYLE_3D,
                   platform::ui::Rect{0, kTabTop, kTemplateWidth, kTabStripBottom}, this,
                   kIdOrderTab, CKXBaseTabCtrl::LOCATION_TOP, false);
    m_pTab->SetTabsHeight(22);
    InitCodeCombo(this, m_pCombo, true, false);
    SelCodeCombo(m_pCombo, m_strProduct);
    for (int32_t tab = 0; tab < kTabCount; ++tab)
        m_pTab->AddTab(nullptr, kTabs[tab].title);
    // The strip and its tabs take the current theme's colours now; ChangeTheme follows later
    // changes.
    m_pTab->ChangeTheme(-1);
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        // The first form that cannot be made ends the initialisation: its slot and the later ones
        // stay null, and the placing and the host's focus groups below are skipped. Users of
        // m_pForms therefore test each slot.
        COrderFormBase* form = CreateOrderForm(this, tab);
        if (form == nullptr)
            return;
        m_pForms[tab] = form;
    }
    PlaceForms();
    // Each control is a group of its own, so Tab stops at all three, in this order.
    m_FocusGroups[0] = {{m_pCombo}, {m_pPositionListButton}, {m_pOrderListButton}};
}

// Row and strip heights are scaled and cut to whole pixels separately: at a font rate of 1.25 the
// top is 37 + 27 = 64, while scaling 52 at once would give 65. FitFrameToForm must compute its top
// the same way, or the form and the host's height drift apart by a pixel.
void Scr2001Form::PlaceForms() {
    const double rate = FontRate();
    const int32_t strip = static_cast<int32_t>(22 * rate);
    const int32_t top = static_cast<int32_t>(kTabTop * rate) + strip;
    for (COrderFormBase* form : m_pForms) {
        if (form)
            form->move(0, top);
    }
    if (m_pTab) {
        const int32_t formHeight = m_pForms[0] ? m_pForms[0]->DesignSize().cy : 0;
        m_pTab->setGeometry(0, static_cast<int32_t>(kTabTop * rate),
                            static_cast<int32_t>(kTemplateWidth * rate),
                            static_cast<int32_t>((formHeight + 22) * rate));
        // The tab control covers the area of the forms as well, so it goes to the bottom of the
        // stacking order to keep them visible and clickable.
        m_pTab->lower();
    }
}

QWidget* Scr2001Form::FrameWindow() const {
    QWidget* parent = GetParentWnd();
    return parent ? parent : const_cast<Scr2001Form*>(this);
}

void Scr2001Form::FitFrameToForm(const COrderFormBase& form) {
    const double rate = FontRate();
    const int32_t top = static_cast<int32_t>(kTabTop * rate) + static_cast<int32_t>(22 * rate);
    // A form narrower than the template does not shrink the host, whose own row of controls needs
    // the full template width.
    const int32_t width = std::max(static_cast<int32_t>(form.DesignSize().cx * rate),
                                   static_cast<int32_t>(kTemplateWidth * rate));
    const int32_t height = top + static_cast<int32_t>(form.DesignSize().cy * rate);
    resize(width, height);
    if (m_pTab)
        m_pTab->setGeometry(0, static_cast<int32_t>(kTabTop * rate), width, height - m_pTab->y());
    // The frame's client holds the host's row, the tab strip and the whole form: the form's
    // height plus 50 at the font rate left the form's last two pixel rows under the frame's
    // border.
    ChangeParentSize(platform::ui::Rect{0, 0, width, height}, 1.0);
    // The form follows its frame, whose height is rounded on its own: the tab control ends where
    // the form ends.
    if (m_pTab)
        m_pTab->setGeometry(0, m_pTab->y(), this->width(),
                            std::max(0, this->height() - m_pTab->y()));
}

void Scr2001Form::resizeEvent(QResizeEvent* event) {
    CKXFormView::resizeEvent(event);
    // The tab control ends where the form ends, whichever of the frame's roundings sized it last.
    if (m_pTab && m_pTab->y() > 0)
        m_pTab->setGeometry(0, m_pTab->y(), width(), std::max(0, height() - m_pTab->y()));
}

// --- tabs ---------------------------------------------------------------------------------------

platform::MessageResult Scr2001Form::WindowProc(platform::Message& message) {
    // The message carries the tab index in wParam and ends here; the base class does not see it.
    if (message.message == kTabActivatedMessage) {
        OnTabSelected(static_cast<int32_t>(message.wParam));
        return 0;
    }
    return CKXFormView::WindowProc(message);
}

// An index out of range falls back to the first tab. When the tab is already active the selection
// is run directly; for another tab only the strip is told, and the switch itself is done by
// OnTabSelected when the activation message reaches WindowProc.
void Scr2001Form::OnScreenTabChange(int32_t tab) {
    if (!m_pTab)
        return;
    if (tab < 0 || tab >= kTabCount)
        tab = 0;
    if (tab == m_pTab->GetActiveTab())
        OnTabSelected(tab);
    else
        m_pTab->SetActiveTab(tab);
    if (!m_strProduct.empty() && tab == kTabStreaming && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnHostPricesChanged();
}

void Scr2001Form::OnTabSelected(int32_t index) {
    if (index < 0 || index >= kTabCount)
        return;
    // Set before the form is called, so that ActiveForm() already answers with the new form while
    // it initialises.
    m_nActiveTab = index;
    COrderFormBase* form = m_pForms[index];
    if (form) {
        form->OnEveryActivation();
        SetScreenTitle(index);
        // The first selection does the delayed initialisation, and the combo box must be handed
        // over before it. Later selections skip this and call OnLaterActivation once the form is
        // visible.
        const bool first = !m_bFormInitialised[index];
        if (first) {
            form->SetCurrencyCombo(m_pCombo);
            m_pCombo->setEnabled(true);
            form->OnInitialUpdate();
            m_bFormInitialised[index] = true;
        }
        FitFrameToForm(*form);
        form->show();
        form->raise();
        if (!first) {
            form->OnLaterActivation();
        } else if (form->TakesHandedOverPositions() && !m_HandedOverPositions.positions.empty()) {
            form->SetTabInProgress(true);
            form->FocusFirstGroup();
        }
    }
    // The other forms are hidden only after the new one is shown and raised, so the area under the
    // strip is never without a form during the switch.
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        if (tab != index && m_pForms[tab])
            m_pForms[tab]->hide();
    }
    if (auto* frame = dynamic_cast<CKXMDIChildWnd*>(GetParentWnd()))
        ScreenManager()->ChangeScreenNo(frame, kTabs[index].screenNo, std::string());
    // An enabled combo box takes the focus even after FocusFirstGroup above; the focus stays in
    // the form only when the combo box is disabled.
    if (m_pCombo->isEnabled())
        m_pCombo->setFocus();
}

void Scr2001Form::EnableTabs(std::initializer_list<int32_t> tabs, bool enable) {
    if (!m_pTab)
        return;
    for (int32_t tab : tabs)
        m_pTab->SetEnableTab(tab, enable);
    m_pTab->update();
}

// The menu entry's window title comes first, then its menu text, and the built-in title only when
// the menu has no entry for the screen. The tab is not range-checked here, so callers must pass a
// valid one.
void Scr2001Form::SetScreenTitle(int32_t tab) {
    std::string title = kTabs[tab].defaultTitle;
    if (const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(kTabs[tab].screenNo))
        title = !menu->windowTitle.empty() ? menu->windowTitle : menu->menuText;
    // A screen frame draws its own caption from its title; any other parent shows the window
    // title.
    if (auto* frame = dynamic_cast<platform::ui::MdiChildFrame*>(GetParentWnd())) {
        frame->setTitle(title);
    } else if (QWidget* parent = GetParentWnd()) {
        parent->setWindowTitle(QString::fromStdString(title));
    }
}

// --- product and prices -------------------------------------------------------------------------

void Scr2001Form::SetPrices(const std::string& bid, const std::string& ask,
                            const std::string& mid) {
    m_strBid = bid;
    m_strAsk = ask;
    m_strMid = mid;
}

void Scr2001Form::OnSelchangeCodeCombo(const std::string& product) {
    // Picking the shown product again must not clear the prices the user has typed.
    if (product == m_strProduct)
        return;
    // Dropping the subscription first also empties the prices, so the form's OnProductChanged
    // cannot read the old product's quotes through the host. The product has to be replaced before
    // the request and the new subscription, which both work from m_strProduct or its successor
    // state.
    SetPriceSubscription(false);
    m_strProduct = product;
    if (COrderFormBase* form = ActiveForm()) {
        form->ClearPriceInputs();
        form->OnProductChanged();
    }
    RequestLatestPrice();
    SetPriceSubscription(true);
}

void Scr2001Form::OnChangeCurrencyList() {
    InitCodeCombo(this, m_pCombo, true, false);
    // The product is given up only when the rebuilt list no longer holds it. The subscription goes
    // before the name is cleared, and the streaming form, if active, is told that there are no
    // prices now.
    if (!m_strProduct.empty() && SelCodeCombo(m_pCombo, m_strProduct) < 0) {
        SetPriceSubscription(false);
        m_strProduct.clear();
        SetPrices({}, {}, {});
        if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
            m_pForms[kTabStreaming]->OnHostPricesChanged();
    }
    if (m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnProductChanged();
}

// Unlike OnSelchangeCodeCombo this neither resets the form nor touches the price subscription
// itself; a caller that needs prices has to see to that.
void Scr2001Form::SelectProduct(const std::string& product) {
    if (product.empty())
        return;
    m_strProduct = product;
    if (SelCodeCombo(m_pCombo, product) < 0) {
        m_pCombo->setCurrentIndex(-1);
        m_strProduct.clear();
    }
}

// Keeps at most one subscription, remembered in m_strSubscribed. With "USD/JPY" live and the
// product now "EUR/JPY", switching on first calls itself to switch off, which unsubscribes
// "USD/JPY" and empties the prices, then subscribes "EUR/JPY". Switching on again for the same
// product does nothing, and switching on without a product leaves the state as it is.
void Scr2001Form::SetPriceSubscription(bool on) {
    if (on) {
        if (m_strProduct.empty() || m_strSubscribed == m_strProduct)
            return;
        if (!m_strSubscribed.empty())
            SetPriceSubscription(false);
        subscribe("price", m_strProduct);
        m_strSubscribed = m_strProduct;
        return;
    }
    // The live subscription is dropped, whatever product the screen shows by now.
    if (!m_strSubscribed.empty()) {
        unsubscribe("price", m_strSubscribed);
        m_strSubscribed.clear();
    }
    // Runs even when nothing was subscribed, so switching off always leaves bid, ask and mid
    // empty.
    SetPrices({}, {}, {});
}

// --- settings broadcasts ------------------------------------------------------------------------

void Scr2001Form::ChangeFont(int32_t entry, bool scale) {
    CKXFormView::ChangeFont(entry, scale);
    for (COrderFormBase* form : m_pForms) {
        if (form)
            form->ChangeFont(entry, false);
    }
    // PlaceForms sizes the tab control from the first form, so the active form's own size has to
    // be applied after it.
    PlaceForms();
    if (COrderFormBase* form = ActiveForm())
        FitFrameToForm(*form);
}

void Scr2001Form::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    for (CKXButton* button : {m_pPositionListButton, m_pOrderListButton})
        ApplyButtonLook(button, button != nullptr && button->hasFocus());
    if (m_pTab) {
        m_pTab->ChangeTheme(theme);
        m_pTab->update();
    }
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        if (!m_pForms[tab])
            continue;
        m_pForms[tab]->ChangeTheme(theme);
        // A form not yet selected has not run its own initialisation, so it gets the theme but no
        // side colour; the streaming form is left out as well.
        if (tab != kTabStreaming && m_bFormInitialised[tab])
            m_pForms[tab]->ApplySideColour();
    }
}

void Scr2001Form::OnChangeAutoNetting() {
    if (COrderFormBase* form = ActiveForm())
        form->OnChangeAutoNetting();
}

void Scr2001Form::OnOrderQtyButtonChange() {
    if (COrderFormBase* form = ActiveForm())
        form->OnOrderQtyButtonChange();
}

void Scr2001Form::OnChangeOrderConfirmNotUse() {
    if (m_nActiveTab != kTabStreaming && ActiveForm())
        ActiveForm()->OnChangeOrderConfirmNotUse();
}

void Scr2001Form::OnChangeOrderLeaveNotUse() {
    if (m_nActiveTab != kTabStreaming && ActiveForm())
        ActiveForm()->OnChangeOrderLeaveNotUse();
}

void Scr2001Form::OnChangeSlipPage() {
    if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnChangeSlipPage();
}

// Only the prices are emptied; the subscription stays, so the return to current prices needs just
// a fresh request. The call can come before the forms exist, as the watch starts with the object
// itself.
void Scr2001Form::OnPricesCurrent(bool current) {
    if (current) {
        RequestLatestPrice();
        return;
    }
    SetPrices({}, {}, {});
    if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnHostPricesChanged();
}

void Scr2001Form::onRealTimeServiceStarted() {
    if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnRealTimeServiceRestarted();
    RequestLatestPrice();
}

// Only -1 falls back to the user setting: a state of 0 gives false even while that setting is on.
// EffectiveKeepScreen follows the same rule.
bool Scr2001Form::EffectiveSkipConfirm() const {
    return m_nSkipConfirm == -1 ? LoginInfoManager()->IsOrderConfirmNotUse() : m_nSkipConfirm == 1;
}

bool Scr2001Form::EffectiveKeepScreen() const {
    return m_nKeepScreen == -1 ? LoginInfoManager()->IsOrderLeaveNotUse() : m_nKeepScreen == 1;
}

// --- screen data --------------------------------------------------------------------------------

void Scr2001Form::SaveScreenData(const std::string& iniPath, const std::string& section) {
    platform::IniFile(iniPath).WriteString(section, "CURRENCY", m_strProduct);
}

bool Scr2001Form::LoadScreenData(const std::string& iniPath, const std::string& section) {
    // Both the saved layout's product and the user's order setting are offered to the initializer,
    // and its GetProduct decides which one counts.
    OrderProductInitializer initializer;
    initializer.SetFromLayout(platform::IniFile(iniPath).GetString(section, "CURRENCY", "", 128));
    initializer.SetFromOrderSetting(LoginInfoManager()->GetProductDesignation());
    const std::string product = initializer.GetProduct();
    if (product.empty() || SelCodeCombo(m_pCombo, product) < 0) {
        if (m_pCombo->count() > 0) {
            // Without a usable product the first entry is taken. setCurrentIndex does not emit
            // activated, so the selection handler is called by hand. An empty combo box leaves the
            // product unchanged.
            m_pCombo->setCurrentIndex(0);
            CKXFormView::OnSelchangeCodeCombo();
            m_strProduct = m_pCombo->itemData(0, Qt::UserRole).toString().toStdString();
        }
    } else if (product != m_strProduct) {
        // The first form's initialisation subscribes and prices the product.
        m_strProduct = product;
    }
    // The streaming form is told even if its tab is not the active one.
    if (CurrencyPairUtil::IsShowTradeProduct(m_strProduct) && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnProductChanged();
    return true;
}

void Scr2001Form::OnOpenScreenAfter() {
    CKXFormView::OnOpenScreenAfter();
    if (!m_bFocusFirstMessage)
        return;
    // The flag is used up here, so a second call leaves the user's focus alone until
    // LoadScreenActiveData sets it again.
    m_bFocusFirstMessage = false;
    if (m_pCombo->isEnabled()) {
        m_pCombo->setFocus();
    } else if (COrderFormBase* form = ActiveForm()) {
        form->SetTabInProgress(true);
        form->FocusFirstGroup();
        form->SetTabInProgress(false);
    }
}

bool Scr2001Form::LoadScreenActiveData(int32_t active) {
    m_bFocusFirstMessage = active == 1;
    return true;
}

// --- keyboard -----------------------------------------------------------------------------------

QWidget* Scr2001Form::MoveFocusByGroup(bool backward, QWidget* current, int32_t list) {
    // The upper bound is included, because list 0 belongs to the host and lists 1 to 5 to the
    // forms.
    if (list < 0 || list > kTabCount)
        return nullptr;
    const std::vector<FocusGroup>& groups = m_FocusGroups[list];
    const int32_t count = static_cast<int32_t>(groups.size());
    int32_t start = backward ? count - 1 : 0;
    if (current) {
        int32_t found = -1;
        for (int32_t i = 0; i < count && found < 0; ++i) {
            for (QWidget* w : groups[i]) {
                // The focus may sit in an inner child of a listed control, so an ancestor counts
                // as a match too. A window found in no group ends the search with null.
                if (w == current || (w && w->isAncestorOf(current)))
                    found = i;
            }
        }
        if (found < 0)
            return nullptr;
        // With the host's three groups and the focus on the combo box (0), forward starts at 1.
        // From the last group forward starts at 3, the loop below does not run and null is
        // returned: there is no wrap-around, and the event filter takes null as the sign to enter
        // the active form.
        start = backward ? found - 1 : found + 1;
    }
    // A group is represented by its checked radio button, or by its first control when none is
    // checked. If that one is disabled or hidden the whole group is passed over, even if another
    // of its controls could take the focus.
    for (int32_t i = start; i >= 0 && i < count; i += backward ? -1 : 1) {
        QWidget* target = nullptr;
        for (QWidget* w : groups[i]) {
            auto* radio = dynamic_cast<CKXRadioButton*>(w);
            if (radio && radio->GetCheck() == 1)
                target = w;
        }
        if (!target && !groups[i].empty())
            target = groups[i].front();
        if (target && target->isEnabled() && target->isVisible()) {
            target->setFocus(Qt::TabFocusReason);
            // Only a button that is alone in its group gets the focused look; for the host's
            // buttons the event filter removes it again on FocusOut.
            if (auto* button = dynamic_cast<CKXButton*>(target); button && groups[i].size() == 1)
                ApplyButtonLook(button, true);
            return target;
        }
    }
    return nullptr;
}

void Scr2001Form::FocusHostGroups(bool backward) {
    MoveFocusByGroup(backward, nullptr, 0);
}

void Scr2001Form::keyPressEvent(QKeyEvent* event) {
    CKXFormView::keyPressEvent(event);
}

bool Scr2001Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pCombo) {
        // The product changes only by picking from the opened list: the wheel and typed keys
        // over the closed box are ignored.
        if (event->type() == QEvent::Wheel && !m_pCombo->view()->isVisible())
            return true;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt reports Shift+Tab as Key_Backtab. The focus moves on the press only, but the
            // release is swallowed too, so one keystroke makes one step.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                if (event->type() == QEvent::KeyPress) {
                    const bool backward = key == Qt::Key_Backtab;
                    if (!MoveFocusByGroup(backward, m_pCombo, 0) && ActiveForm()) {
                        ActiveForm()->SetTabInProgress(true);
                        ActiveForm()->FocusFirstGroup(backward);
                        ActiveForm()->SetTabInProgress(false);
                    }
                }
                return true;
            }
            // Space, F4 and Alt+Down pass because they open the list. Down without Alt is stopped,
            // since it would change the product with the list closed.
            if (key != Qt::Key_Shift && key != Qt::Key_Space && key != Qt::Key_F4 &&
                !(key == Qt::Key_Down &&
                  (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)))
                return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The event is not consumed: the base class still handles it after the look is reset.
        ApplyButtonLook(dynamic_cast<CKXButton*>(watched), false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            const bool backward = key == Qt::Key_Backtab;
            // Backward from the position-list button reaches the combo box; backward from the
            // combo box finds no group, so the active form is entered from its end.
            if (!MoveFocusByGroup(backward, static_cast<QWidget*>(watched), 0) && ActiveForm()) {
                ActiveForm()->SetTabInProgress(true);
                ActiveForm()->FocusFirstGroup(backward);
                ActiveForm()->SetTabInProgress(false);
            }
            return true;
        }
    }
    return CKXFormView::eventFilter(watched, event);
}

// --- closing ------------------------------------------------------------------------------------

void Scr2001Form::RemoveVodavoZeverInfo() {
    // The host's subscription and the streaming form's registrations are given up before the base
    // class removes its own.
    SetPriceSubscription(false);
    if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->RemoveVodavoZeverInfo();
    CKXFormView::RemoveVodavoZeverInfo();
}

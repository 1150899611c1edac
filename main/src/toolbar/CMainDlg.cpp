/*
 * Builds and runs the toolbar form: the layout and menu-bar buttons, the screen tabs and the
 * account summary. Button clicks, menu choices and command messages meet in OnCommand, which sorts
 * them by id range. The account figures live in m_account; replies, link events and price ticks
 * change it, and ShowSummary then copies its texts to the controls. New positions first drop the
 * price subscription, then are copied, and are valued only when the latest prices arrive. The bar
 * buttons are always rebuilt as a whole, and LayoutOverflow decides which of them show.
 */
#include "toolbar/CMainDlg.h"

#include <QMenu>
#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/FontManager.h"
#include "dialogs/NoticeDlg.h"
#include "layout/CLayoutSetupDlg.h"
#include "menubar/CMenuBarSetupDlg.h"
#include "platform/core/AppPath.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "toolbar/SummaryLayout.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using namespace platform::ui;

constexpr int32_t kBarButtonImage = 28;
constexpr int32_t kBarButtonHotImage = 29;
constexpr int32_t kOverflowImage = 206;
constexpr int32_t kOverflowDownImage = 207;
constexpr int32_t kRefreshImage = 100;
constexpr int32_t kRefreshHotImage = 101;
constexpr int32_t kLogoImage = 1010;
constexpr int16_t kButtonColor = 21;
constexpr int16_t kPositiveAmountColor = 16;
constexpr int16_t kNegativeAmountColor = 186;
constexpr int16_t kToolbarBackgroundColor = 12;
constexpr int16_t kRefreshFaceColor = 23;
// Only a starting place: PlaceLogo works out x from the form's width and keeps y.
constexpr int32_t kLogoX = 844;
// The frame and raised edge a themed button draws inside its rectangle, both sides together.
constexpr int32_t kButtonFrameWidth = 4;
constexpr int32_t kLogoY = 27;
constexpr const char* kYenPostfix = " 円";
constexpr const char* kMenuCodeProperty = "kxMenuCode";
constexpr const char* kQuickOrderCode = "2006";
constexpr const char* kAlternativeTextCode = "8006";

// The labels and values of the summary: label id, value id, label text, x, y.
struct SummaryField {
    int32_t labelId;
    int32_t valueId;
    const char* text;
    int32_t x;
    int32_t y;
};
// The order matters: LayoutSummary takes two neighbours as one column and reads the column's place
// from the first of them. A new field needs a partner with the same x.
constexpr SummaryField kSummaryFields[] = {
    {1003, CMainDlg::kIdEffectiveRatio, "有効比率", 2, 25},
    {1004, CMainDlg::kIdLossCutRate, "ロスカット基準", 2, 42},
    {1009, CMainDlg::kIdReceivedMargin, "証拠金預託額", 190, 25},
    {1010, CMainDlg::kIdLossCutAmount, "ロスカット基準額", 190, 42},
    {1017, CMainDlg::kIdEffectiveMargin, "有効証拠金額", 390, 25},
    {1018, CMainDlg::kIdBuyingPower, "発注可能額", 390, 42},
    {1021, CMainDlg::kIdTotalPL, "損益合計", 590, 25},
    {1022, CMainDlg::kIdWithdrawable, "出金可能額", 590, 42},
};
constexpr int32_t kLabelWidth = 86;
// The label's width plus a gap of 2: a label at x 190 ends at 276 and its value starts at 278.
constexpr int32_t kValueOffset = 88;
constexpr int32_t kValueWidth = 96;
constexpr int32_t kFieldHeight = 15;
// The summary has two rows: fields i and i + 1 of kSummaryFields share a column.
constexpr std::size_t kSummaryRows = 2;
// What a static keeps free around its text: its border and its text margin, both sides.
constexpr int32_t kStaticTextInset = 2 * (1 + 4);
// The widest amount the summary is laid out for (billions of yen, negative).
constexpr const char* kWidestAmount = "-9,999,999,999 円";

DialogTemplate MainDlgTemplate() {
    DialogTemplate t;
    t.id = CMainDlg::kTemplateId;
    t.cx = 1114;
    t.cy = 80;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        {CMainDlg::kIdLayoutButton, ControlKind::PushButton, 1, 2, 93, 20, kStyleNone,
         "画面レイアウト▼", ""},
        {CMainDlg::kIdMenuBarButton, ControlKind::PushButton, 96, 2, 88, 20, kStyleNone,
         "メニューバー▼", ""},
        {CMainDlg::kIdOverflowButton, ControlKind::PushButton, 176, 2, 16, 20, kStyleHidden, "",
         ""},
        {CMainDlg::kIdRefreshButton, ControlKind::PushButton, 796, 25, 44, 30, kStyleNone, "更新",
         ""},
        {CMainDlg::kIdLogoButton, ControlKind::PushButton, kLogoX, kLogoY, 185, 32, kStyleNone, "",
         ""},
    };
    // Each field gives two items, the label and an empty, right-aligned value that ShowSummary
    // fills later.
    for (const SummaryField& f : kSummaryFields) {
        t.items.push_back({f.labelId, ControlKind::Static, f.x, f.y, kLabelWidth, kFieldHeight,
                           kStyleNone, f.text, ""});
        t.items.push_back({f.valueId, ControlKind::Static, f.x + kValueOffset, f.y, kValueWidth,
                           kFieldHeight, kStyleRight, "", ""});
    }
    return t;
}

// Creates CKXButton and CKXStatic for the template's buttons and statics. The rest of the form
// finds its controls with dynamic_cast to these classes, so with plain widgets those lookups would
// give null and the controls would stay without images, texts and colours.
ControlFactory MainDlgFactory() {
    ControlFactory factory;
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* parent, const DialogItem& item) {
        auto* button = new CKXButton(parent);
        button->SetWindowText(item.text);
        return static_cast<QWidget*>(button);
    });
    factory.setKindCreator(ControlKind::Static, [](QWidget* parent, const DialogItem& item) {
        auto* label = new CKXStatic(
            parent, (item.style & kStyleRight) ? CKXStatic::kAlignRight : CKXStatic::kAlignLeft);
        label->SetWindowText(item.text);
        return static_cast<QWidget*>(label);
    });
    return factory;
}

// The colour entries of the form's controls.
std::vector<CColorInfo> ColorTable() {
    std::vector<CColorInfo> table;
    table.push_back({CMainDlg::kIdScreenTabs, 1, -1, -1, -1, -1, -1});
    for (int32_t id :
         {CMainDlg::kIdLayoutButton, CMainDlg::kIdMenuBarButton, CMainDlg::kIdOverflowButton})
        table.push_back({id, 1, kButtonColor, -1, -1, -1, -1});
    // "更新" sits on its own face colour.
    table.push_back({CMainDlg::kIdRefreshButton, 1, kButtonColor, kRefreshFaceColor, -1, -1, -1});
    // The program's mark lies on the toolbar itself: where its picture leaves the button's face
    // uncovered (its transparent ground, the rows below it), the face is the toolbar's colour.
    table.push_back(
        {CMainDlg::kIdLogoButton, 1, kButtonColor, kToolbarBackgroundColor, -1, -1, -1});
    for (const SummaryField& f : kSummaryFields) {
        table.push_back({f.labelId, 1, 29, 18, 19, -1, -1});
        // Values start in the colour for positive amounts. SetAmountColor sets 17 and 20 again
        // when it changes the text colour, so a change of these two belongs in both places.
        table.push_back({f.valueId, 1, kPositiveAmountColor, 17, 20, -1, -1});
    }
    return table;
}

// Calls fn with each record of the list field name of the message.
template <class Fn>
void ForEachRecord(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message,
                   const std::string& name, Fn&& fn) {
    // A null message, an absent field and a field that is no list all count as an empty list, so
    // fn is simply not called. Elements that are not records are skipped.
    if (!message)
        return;
    const kxl::RefCountedPtr<kxl::FieldValue> field = message->getFieldValue(name);
    if (!field || field->getFieldType() != kxl::FIELD_LIST)
        return;
    const kxl::ListData& list = field->asList();
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
        if (element && element->getFieldType() == kxl::FIELD_RECORD)
            fn(element->asRecord());
    }
}

// Popup menus are placed in screen coordinates, so the widget's lower left corner is mapped out of
// the form.
Point BottomLeftOnScreen(const QWidget* widget) {
    const QPoint point = widget->mapToGlobal(QPoint(0, widget->height()));
    return {point.x(), point.y()};
}

}  // namespace

CMainDlg::CMainDlg() {
    SetBackgroundColorIndex(kToolbarBackgroundColor);
}

CMainDlg::~CMainDlg() {
    // Runs while the members still exist and virtual calls still reach this class; once the base
    // destructor runs, they would reach only the base's versions.
    OnDestroy();
}

bool CMainDlg::Create(QWidget* parent) {
    if (!CKXFormView::Create(parent, MainDlgTemplate(), MainDlgFactory()))
        return false;
    // Connects the buttons that come from the template. The menu-bar buttons do not exist yet;
    // BuildMenuBarButtons connects each one as it creates it. The id is captured by value because
    // the lambda outlives the loop.
    for (QWidget* child : ChildWindows(this)) {
        if (auto* button = dynamic_cast<CKXButton*>(child)) {
            const int32_t id = ControlIdOf(button);
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        }
    }
    return true;
}

// --- start --------------------------------------------------------------------------------------

void CMainDlg::OnInitialUpdate() {
    // A second run would create another tab control and subscribe the link items twice.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    CKXFormView::OnInitialUpdate();
    CreateTabCtrl();
    SetUpControls();
    // The bars are loaded before the buttons are built, because the stored index is looked up in
    // the two lists.
    LoadMenuBars();
    BuildMenuBarButtons(LoginInfoManager()->GetMenuBarIdx());
    LoadLayouts();
    CopyMarginFromManager();
    ShowSummary();
    CopyPositionsFromManager();
    // Without positions there is nothing to value. With them, the live prices are subscribed when
    // this reply arrives, in OnLatestPrices.
    if (m_account.HoldsPositions())
        RequestLatestPrices();
    RequestLossCutList();
    SubscribeLinkItem(kLinkPositionInfoReal);
    SubscribeLinkItem(kLinkReserveInfoReal);
    // Lets RemoveVodavoZeverInfo undo the two subscriptions once, and only if they were made.
    m_bLinkSubscribed = true;
}

void CMainDlg::CreateTabCtrl() {
    m_pTabCtrl = new CKXTabCtrl(this);
    // The tabs lie along the bottom edge; resizeEvent keeps them there when the form's size
    // changes.
    const Rect rect{0, height() - kTabHeight, width(), height() - 1};
    m_pTabCtrl->Create(CKXTabCtrl::STYLE_3D_SCROLLED, rect, this, kIdScreenTabs);
    m_pTabCtrl->ChangeTheme(-1);
    m_pTabCtrl->EnableActiveTabCloseButton(true);
    m_pTabCtrl->SetTabMinWidth(92);
}

void CMainDlg::SetUpControls() {
    for (int32_t id : {kIdLayoutButton, kIdMenuBarButton}) {
        if (auto* button = dynamic_cast<CKXButton*>(ChildWindowById(this, id)))
            button->SetImageFile(kBarButtonImage, kBarButtonHotImage);
    }
    if (CKXButton* overflow = OverflowButton()) {
        overflow->SetImageFile(kOverflowImage, kOverflowImage, kOverflowDownImage);
        overflow->SetWindowText("");
        overflow->hide();
    }
    // Only these two amounts change colour with their sign, so their unit is drawn as a postfix
    // with a colour of its own.
    for (int32_t id : {kIdBuyingPower, kIdTotalPL}) {
        if (auto* value = dynamic_cast<CKXStatic*>(ChildWindowById(this, id)))
            value->SetPostFix(kYenPostfix, kPositiveAmountColor);
    }
    // The other amounts show the bare unit until margin data is there, since ShowSummary returns
    // early before that.
    for (int32_t id : {kIdReceivedMargin, kIdLossCutAmount, kIdEffectiveMargin, kIdWithdrawable})
        SetValue(id, kYenPostfix);
    if (auto* refresh = dynamic_cast<CKXButton*>(ChildWindowById(this, kIdRefreshButton)))
        refresh->SetImageFile(kRefreshImage, kRefreshHotImage);
    if (auto* logo = dynamic_cast<CKXButton*>(ChildWindowById(this, kIdLogoButton))) {
        logo->SetImageFile(kLogoImage);
        logo->SetFlatStyle(CKXButton::kNoBorder);
    }
    const std::vector<CColorInfo> colors = ColorTable();
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), nullptr, 0, nullptr, 0,
                   true);
    // The y set here is the one that lasts: PlaceLogo, reached through LayoutSummary, replaces x
    // and keeps y.
    if (QWidget* logo = ChildWindowById(this, kIdLogoButton))
        logo->move(kLogoX, kLogoY);
    ChangeFontForCtrl();
    LayoutSummary();
}

// --- commands -----------------------------------------------------------------------------------

void CMainDlg::OnCommand(int32_t id) {
    // Single entry for clicks and menu choices. The layout, menu-bar and bar-button ranges include
    // both ends, and an id's distance from the start of its range is the index; an id outside them
    // all does nothing.
    if (id == kIdLayoutButton)
        OnLayoutMenu();
    else if (id == kIdMenuBarButton)
        OnMenuBarMenu();
    else if (id == kIdOverflowButton)
        OnOverflowMenu();
    else if (id == kIdRefreshButton)
        OnRefresh();
    else if (id == kCmdLayoutSetup)
        OnLayoutSetup();
    else if (id >= kCmdFirstLayout && id <= kCmdLastLayout)
        OnLayoutChosen(id);
    else if (id == kCmdMenuBarSetup)
        OnMenuBarSetup();
    else if (id >= kCmdFirstMenuBar && id <= kCmdLastMenuBar) {
        // The index runs over the system bars and then the user bars, in the order OnMenuBarMenu
        // hands out the ids. OnInitialUpdate reads the stored value to choose the first bar.
        const int32_t index = id - kCmdFirstMenuBar;
        LoginInfoManager()->SetMenuBarIdx(index);
        BuildMenuBarButtons(index);
    } else if (id >= kFirstBarButtonId && id <= kLastBarButtonId)
        OnBarButton(id);
}

platform::MessageResult CMainDlg::WindowProc(platform::Message& message) {
    switch (message.message) {
        case kCommandMessage:
            // The command id is the low 16 bits of wParam: 0x00010005 gives 5.
            OnCommand(static_cast<int32_t>(message.wParam & 0xFFFF));
            return 0;
        // For the three layout messages lParam is a pointer to the layout's name. The handlers
        // ignore a null name, and the list stores its own copy of the text.
        case kLayoutSaveMessage:
            return OnSaveLayout(message.wParam, reinterpret_cast<const char*>(message.lParam));
        case kLayoutRemoveMessage:
            return OnRemoveLayout(reinterpret_cast<const char*>(message.lParam));
        case kLayoutRenameMessage:
            return OnRenameLayout(message.wParam, reinterpret_cast<const char*>(message.lParam));
        default:
            return CKXFormView::WindowProc(message);
    }
}

// --- layouts ------------------------------------------------------------------------------------

void CMainDlg::LoadLayouts() {
    // The system layouts are the same for all users; the list of user layouts depends on the login
    // id.
    m_systemLayouts = LoadSystemLayouts(SystemLayoutPath());
    m_userLayouts = LoadUserLayouts(UserLayoutListPath(LoginId()));
}

void CMainDlg::OnLayoutMenu() {
    MenuModel menu;
    menu.appendCommand(kCmdLayoutSetup, "設定");
    // Ids run on through both lists and the separator takes none. With 3 system layouts, the first
    // user layout gets kCmdFirstLayout + 3; OnLayoutChosen relies on this order.
    int32_t id = kCmdFirstLayout;
    for (const SystemLayout& layout : m_systemLayouts)
        menu.appendCommand(id++, layout.menuText);
    menu.appendSeparator();
    for (const std::string& name : m_userLayouts)
        menu.appendCommand(id++, name);
    // Before a layout was chosen the index is negative and no entry is ticked.
    if (m_nLayoutIdx >= 0)
        menu.setChecked(kCmdFirstLayout + m_nLayoutIdx, true);
    QWidget* button = ChildWindowById(this, kIdLayoutButton);
    // A result of 0 means no choice and runs nothing; any other goes the same way as a button
    // click.
    if (const int32_t chosen = TrackPopupMenu(menu, BottomLeftOnScreen(button), this))
        OnCommand(chosen);
}

void CMainDlg::OnLayoutChosen(int32_t id) {
    const int32_t index = id - kCmdFirstLayout;
    const int32_t systemCount = static_cast<int32_t>(m_systemLayouts.size());
    // The id range is wider than the lists may be, so the index is checked before any screen is
    // closed. With 3 system and 2 user layouts, index 4 is the second user layout and 5 is
    // refused.
    if (index < 0 || index >= systemCount + static_cast<int32_t>(m_userLayouts.size()))
        return;
    m_nLayoutIdx = index;
    CScreenManager* screens = ScreenManager();
    // The open screens go first, so that the layout's screens do not come on top of them.
    screens->AllScreenClose();
    if (index < systemCount)
        screens->CreateScreenLayout(m_systemLayouts[index].name, true);
    else
        screens->CreateScreenLayout(m_userLayouts[index - systemCount], false);
}

void CMainDlg::OnLayoutSetup() {
    RunLayoutSetup(this, GetSafeHwnd(), m_userLayouts, m_nLayoutIdx, m_systemLayouts.size(),
                   platform::GetAppPath(), LoginId());
}

platform::MessageResult CMainDlg::OnSaveLayout(platform::WParam index, const char* name) {
    if (!name)
        return 0;
    // An index past the end stands for a new layout, whose name joins the list. Within the list
    // the name is already there, and only the screen arrangement is saved again.
    if (index >= m_userLayouts.size())
        m_userLayouts.emplace_back(name);
    ScreenManager()->SaveScreenLayoutInfo(name);
    return 0;
}

platform::MessageResult CMainDlg::OnRemoveLayout(const char* name) {
    if (!name)
        return 0;
    // Removal goes by name, not by index, so every entry with that name goes; an unknown name
    // changes nothing.
    std::erase(m_userLayouts, std::string(name));
    return 0;
}

platform::MessageResult CMainDlg::OnRenameLayout(platform::WParam index, const char* name) {
    // A null name or an index past the end leaves the list as it is.
    if (name && index < m_userLayouts.size())
        m_userLayouts[index] = name;
    return 0;
}

// --- menu bars ----------------------------------------------------------------------------------

std::string CMainDlg::LoginId() const {
    // The screen manager's id comes first, and the login information fills in when that is empty.
    // The result selects the user's layout list and menu-bar file.
    std::string id = ScreenManager()->GetLoginID();
    return id.empty() ? LoginInfoManager()->GetLoginID() : id;
}

void CMainDlg::LoadMenuBars() {
    m_systemBars = LoadMenuBarFile(SystemMenuBarPath());
    m_userBars = LoadMenuBarFile(UserMenuBarPath(LoginId()));
}

CKXButton* CMainDlg::OverflowButton() const {
    return dynamic_cast<CKXButton*>(ChildWindowById(this, kIdOverflowButton));
}

void CMainDlg::RemoveBarButtons() {
    for (CKXButton* button : m_barButtons) {
        // The id is read from the button, so its colour entry has to go before the button does.
        // The next bar uses the same ids again, and a leftover entry would share its id with a new
        // button.
        DeleteControlInfo(ControlIdOf(button));
        delete button;
    }
    m_barButtons.clear();
}

// Replaces the bar's buttons with those of the bar at index, counted over the system bars and then
// the user bars. An index in neither list leaves the form without bar buttons, though it is still
// remembered in m_nMenuBarIdx.
void CMainDlg::BuildMenuBarButtons(int32_t index) {
    RemoveBarButtons();
    m_nMenuBarIdx = index;
    const int32_t systemCount = static_cast<int32_t>(m_systemBars.size());
    const CMenuBarInfo* bar = nullptr;
    if (index >= 0 && index < systemCount)
        bar = &m_systemBars[index];
    else if (index >= systemCount && index - systemCount < static_cast<int32_t>(m_userBars.size()))
        bar = &m_userBars[index - systemCount];
    QWidget* menuButton = ChildWindowById(this, kIdMenuBarButton);
    if (!bar || !menuButton) {
        // With no buttons left, this hides the "▼" of the previous bar.
        LayoutOverflow();
        return;
    }
    // Captions are measured in the form's theme font, or in the widget's own font when the theme
    // has none.
    const Font* font = FontManager()->GetFontObject(GetFontEntry());
    const QFontMetrics metrics(font ? ResolveFont(font->logical()).font : this->font());
    // QRect::right() is the last column inside the rectangle, so + 1 gives the true edge and + 2
    // the gap. A button at x 96 and 88 wide has right() 183, and the next one starts at 186.
    int32_t x = menuButton->geometry().right() + 1 + 2;
    const int32_t top = menuButton->y();
    const int32_t height = menuButton->height();
    for (const std::string& code : bar->codes) {
        const tagMENU_INFO* record = MenuManager()->GetMenuInfo(code);
        // A code without a menu record gets no button. Ids are counted from m_barButtons, so the
        // skip leaves no hole in them.
        if (!record)
            continue;
        const std::string& caption =
            record->menuNo == kAlternativeTextCode ? record->windowTitle : record->menuText;
        // An extent of 40 gives a width of 54 + 4 = 58, one of 60 gives 62 + 4 = 66.
        const int32_t extent = metrics.horizontalAdvance(QString::fromStdString(caption));
        // The caption's width plus 2, at least 54, plus the frame the button draws around it.
        const int32_t width = (extent < 52 ? 54 : extent + 2) + kButtonFrameWidth;
        const int32_t id = kFirstBarButtonId + static_cast<int32_t>(m_barButtons.size());
        auto* button = new CKXButton(this);
        SetControlId(button, id);
        button->setGeometry(x, top, width, height);
        button->SetWindowText(caption);
        // The button carries its own menu code, because skipped codes make its position differ
        // from the one in bar->codes. OnBarButton and OnOverflowMenu read it back.
        button->setProperty(kMenuCodeProperty, QString::fromStdString(record->menuNo));
        button->SetImageFile(kBarButtonImage, kBarButtonHotImage);
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        // Qt keeps a child hidden when it is added to a parent already on screen, until it is
        // shown.
        button->show();
        const CColorInfo color{id, 1, kButtonColor, -1, -1, -1, -1};
        AddControlInfo(&color, nullptr);
        m_barButtons.push_back(button);
        x += width + 2;
    }
    // Runs after the loop so that the new buttons get the form's font too.
    ChangeFontForCtrl();
    LayoutSummary();
    // Comes last, as it needs every button's final place and width.
    LayoutOverflow();
}

void CMainDlg::LayoutOverflow() {
    CKXButton* overflow = OverflowButton();
    if (!overflow)
        return;
    const int32_t right = width();
    // The count itself means that all buttons fit. In a form 600 wide, a button at x 590 is
    // hidden; a "▼" 16 wide would end there at 606, so the button before it is hidden as well.
    std::size_t firstHidden = m_barButtons.size();
    for (std::size_t i = 0; i < m_barButtons.size(); ++i) {
        if (m_barButtons[i]->x() + m_barButtons[i]->width() > right) {
            firstHidden = i;
            break;
        }
    }
    // The "▼" takes the first hidden button's place; when it would not fit there itself, the
    // button before it gives way too, so the hidden buttons always stay reachable.
    while (firstHidden > 0 && firstHidden < m_barButtons.size() &&
           m_barButtons[firstHidden]->x() + overflow->width() > right)
        --firstHidden;
    // Sets both states, so buttons hidden earlier come back when the form grows wider.
    for (std::size_t i = 0; i < m_barButtons.size(); ++i)
        m_barButtons[i]->setVisible(i < firstHidden);
    if (firstHidden < m_barButtons.size()) {
        overflow->move(m_barButtons[firstHidden]->x(), m_barButtons[firstHidden]->y());
        overflow->show();
        // The "▼" was created before the bar buttons, and Qt stacks later siblings on top of
        // earlier ones.
        overflow->raise();
    } else {
        overflow->hide();
    }
}

void CMainDlg::OnMenuBarMenu() {
    MenuModel menu;
    menu.appendCommand(kCmdMenuBarSetup, "設定");
    // Numbered like the layouts: system bars first, then user bars, with no id for the separator.
    // OnCommand turns the id back into this index.
    int32_t id = kCmdFirstMenuBar;
    for (const CMenuBarInfo& bar : m_systemBars)
        menu.appendCommand(id++, bar.name);
    menu.appendSeparator();
    for (const CMenuBarInfo& bar : m_userBars)
        menu.appendCommand(id++, bar.name);
    if (m_nMenuBarIdx >= 0)
        menu.setChecked(kCmdFirstMenuBar + m_nMenuBarIdx, true);
    QWidget* button = ChildWindowById(this, kIdMenuBarButton);
    if (const int32_t chosen = TrackPopupMenu(menu, BottomLeftOnScreen(button), this))
        OnCommand(chosen);
}

void CMainDlg::OnMenuBarSetup() {
    const int32_t systemCount = static_cast<int32_t>(m_systemBars.size());
    const int32_t userIndex = m_nMenuBarIdx - systemCount;
    const bool userBarCurrent =
        userIndex >= 0 && userIndex < static_cast<int32_t>(m_userBars.size());
    // The name is copied before the editor runs: the list is replaced afterwards, and the old
    // index may then point at another bar or at none.
    const std::string rememberedName = userBarCurrent ? m_userBars[userIndex].name : std::string();

    // The editor knows only the user bars, so its index is without the system bars, and -1 says
    // that none of them is current.
    CMenuBarSetupDlg editor(this, m_userBars, userBarCurrent ? userIndex : -1,
                            UserMenuBarPath(LoginId()));
    editor.runModal();
    // The bars are taken over whatever way the dialog was closed; its result is not looked at.
    m_userBars = editor.Bars();

    // Indexes run over both lists, system bars first.
    int32_t current = 0;
    // The editor's selection comes first, then the former user bar found again by name, then the
    // system bar that was current; failing all three, the first bar is used. With 2 system bars,
    // selection 1 in the editor becomes index 3.
    if (editor.GetSelected() >= 0) {
        current = systemCount + editor.GetSelected();
    } else if (!rememberedName.empty()) {
        const auto found =
            std::find_if(m_userBars.begin(), m_userBars.end(),
                         [&](const CMenuBarInfo& bar) { return bar.name == rememberedName; });
        if (found != m_userBars.end())
            current = systemCount + static_cast<int32_t>(found - m_userBars.begin());
    } else if (m_nMenuBarIdx >= 0 && m_nMenuBarIdx < systemCount) {
        current = m_nMenuBarIdx;  // a system bar stays current
    }
    LoginInfoManager()->SetMenuBarIdx(current);
    // Rebuilds even when the index is the same, since the bar's content may have been edited.
    BuildMenuBarButtons(current);
}

void CMainDlg::OnOverflowMenu() {
    CKXButton* overflow = OverflowButton();
    MenuModel menu;
    for (CKXButton* button : m_barButtons) {
        // Only the buttons that LayoutOverflow hid are listed.
        if (button->isVisible())
            continue;
        const std::string code = button->property(kMenuCodeProperty).toString().toStdString();
        // The entry's id is the number of the menu code, not the button's id. That is why the
        // choice goes to the main frame as a command, not to this form's OnCommand.
        menu.appendCommand(MenuNumberValue(code), button->GetWindowText());
    }
    if (menu.count() == 0 || !overflow)
        return;
    // Right-aligned under the button.
    QMenu shape;
    // This menu is never shown; it is filled only to learn its width, because the popup is placed
    // by its left edge. With the button's right edge at 900 and a menu 150 wide, it opens at x
    // 750.
    FillMenu(shape, menu, {});
    const QPoint corner = overflow->mapToGlobal(QPoint(overflow->width(), overflow->height()));
    const Point at{corner.x() - shape.sizeHint().width(), corner.y()};
    QWidget* owner = window();
    if (const int32_t chosen = TrackPopupMenu(menu, at, owner))
        platform::SendWindowMessage(GetMainFrame().window, kCommandMessage,
                                    static_cast<platform::WParam>(chosen), 0);
}

void CMainDlg::OnBarButton(int32_t id) {
    const auto found = std::find_if(m_barButtons.begin(), m_barButtons.end(),
                                    [id](CKXButton* b) { return ControlIdOf(b) == id; });
    if (found == m_barButtons.end())
        return;
    const std::string code = (*found)->property(kMenuCodeProperty).toString().toStdString();
    // The quick-order screen needs its terms accepted once. Declining opens nothing and leaves the
    // flag unset, so the next click asks again.
    if (code == kQuickOrderCode && !LoginInfoManager()->GetQuickOrderUse()) {
        CQuickAgreeDlg terms(this);
        if (terms.runModal() != kIdOkButton)
            return;
        LoginInfoManager()->SetQuickOrderUse(true);
    }
    OpenScreen(code, "");
}

// --- size ---------------------------------------------------------------------------------------

void CMainDlg::resizeEvent(QResizeEvent* event) {
    CKXFormView::resizeEvent(event);
    // The form can be resized before OnInitialUpdate has created the tabs.
    if (m_pTabCtrl)
        m_pTabCtrl->setGeometry(m_pTabCtrl->x(), height() - kTabHeight, width(), kTabHeight);
    if (!m_barButtons.empty())
        LayoutOverflow();
    PlaceLogo();
}

// Measures the labels and the widest amount in the current font, passes them with the present
// columns to FitSummaryColumns, and moves the controls to the columns that come back. Only x and
// width change; rows and heights stay.
void CMainDlg::LayoutSummary() {
    const Font* font = FontManager()->GetFontObject(GetFontEntry());
    const QFontMetrics metrics(font ? ResolveFont(font->logical()).font : this->font());
    const auto needed = [&](const char* text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text)) + kStaticTextInset;
    };
    std::vector<SummaryColumn> columns;
    std::vector<int32_t> labelNeeds;
    for (std::size_t first = 0; first < std::size(kSummaryFields); first += kSummaryRows) {
        QWidget* label = ChildWindowById(this, kSummaryFields[first].labelId);
        QWidget* value = ChildWindowById(this, kSummaryFields[first].valueId);
        // Returns before anything has moved, so a missing control leaves the old layout whole.
        if (!label || !value)
            return;
        // The first row stands for the column; the second row is given the same x and widths
        // below.
        columns.push_back({label->x(), label->width(), value->x(), value->width()});
        int32_t need = 0;
        // The longer of the two labels decides, so both rows stay aligned.
        for (std::size_t row = first; row < first + kSummaryRows; ++row)
            need = std::max(need, needed(kSummaryFields[row].text));
        labelNeeds.push_back(need);
    }
    const int32_t shift = FitSummaryColumns(columns, labelNeeds, needed(kWidestAmount));
    for (std::size_t i = 0; i < std::size(kSummaryFields); ++i) {
        // Fields 4 and 5 both give column 2.
        const SummaryColumn& column = columns[i / kSummaryRows];
        QWidget* label = ChildWindowById(this, kSummaryFields[i].labelId);
        QWidget* value = ChildWindowById(this, kSummaryFields[i].valueId);
        label->setGeometry(column.labelX, label->y(), column.labelWidth, label->height());
        value->setGeometry(column.valueX, value->y(), column.valueWidth, value->height());
    }
    // "更新" keeps its distance to the last column; the logo follows it.
    if (QWidget* refresh = ChildWindowById(this, kIdRefreshButton))
        refresh->move(refresh->x() + shift, refresh->y());
    PlaceLogo();
}

void CMainDlg::PlaceLogo() {
    QWidget* logo = ChildWindowById(this, kIdLogoButton);
    QWidget* refresh = ChildWindowById(this, kIdRefreshButton);
    if (!logo || !refresh)
        return;
    const int32_t refreshRight = refresh->x() + refresh->width();
    int32_t x = width() - 5 - logo->width();
    // The logo sits 5 from the right edge while there is room, else 15 after the refresh button.
    // With a logo 185 wide and the button ending at 840, a form 1114 wide leaves 254 and puts it
    // at 924; one 1000 wide leaves only 140, so it goes to 855 and runs past the edge.
    if (width() - refreshRight - 20 < logo->width())
        x = refreshRight + 15;
    logo->move(x, logo->y());
}

// --- account summary ----------------------------------------------------------------------------

void CMainDlg::CopyMarginFromManager() {
    CPositionManager* positions = PositionManager();
    // Puts the figures back to those the manager holds, replacing what live prices had moved.
    m_account.SetMarginStatus(*positions->GetShokokinJyokyoData());
    m_account.SetMarginProducts(positions->MarginProducts());
}

void CMainDlg::CopyPositionsFromManager() {
    m_account.SetPositionSums(PositionManager()->GetAllPositionData());
}

void CMainDlg::SetValue(int32_t id, const std::string& text) {
    if (auto* value = dynamic_cast<CKXStatic*>(ChildWindowById(this, id))) {
        // Runs for every price that changes a figure, so an unchanged text is not drawn again.
        if (value->GetWindowText() != text) {
            value->SetWindowText(text);
            value->update();
        }
    }
}

void CMainDlg::SetAmountColor(int32_t id, bool negative) {
    const int16_t text = negative ? kNegativeAmountColor : kPositiveAmountColor;
    // The colour entry remembers the colour last set, so nothing is repainted while the sign stays
    // the same.
    const CColorInfo* entry = GetCtrlManager().GetColorInfo(id);
    if (entry && entry->nColor1 == text)
        return;
    // Both the entry and the control are set: the check above reads the entry next time, and the
    // control gets the indexes it draws with.
    SetCtrlColorInfo(id, text, 17, 20);
    if (auto* value = dynamic_cast<CKXStatic*>(ChildWindowById(this, id))) {
        value->SetColorIndex(text, 17, 20);
        value->update();
    }
}

void CMainDlg::ShowSummary() {
    // Until the manager has margin data, the controls keep the texts they started with instead of
    // showing zeros.
    if (!PositionManager()->GetInitResultMarginInfoData())
        return;
    const AccountSummaryTexts texts = m_account.Texts();
    SetValue(kIdEffectiveRatio, texts.effectiveRatio);
    SetValue(kIdLossCutRate, texts.lossCutRate);
    SetValue(kIdLossCutAmount, texts.lossCutAmount);
    SetValue(kIdReceivedMargin, texts.receivedMargin);
    SetValue(kIdEffectiveMargin, texts.effectiveMargin);
    SetValue(kIdBuyingPower, texts.buyingPower);
    SetAmountColor(kIdBuyingPower, texts.buyingPowerNegative);
    SetValue(kIdTotalPL, texts.totalPL);
    SetAmountColor(kIdTotalPL, texts.totalPLNegative);
    SetValue(kIdWithdrawable, texts.withdrawable);
}

void CMainDlg::EnableRefresh(bool enable) {
    if (QWidget* refresh = ChildWindowById(this, kIdRefreshButton))
        refresh->setEnabled(enable);
}

void CMainDlg::SubscribePrices(bool subscribe) {
    // Lets go of the earlier tick subscriptions in both directions, so subscribing again does not
    // deliver a tick twice.
    m_priceTicks.clear();
    if (subscribe) {
        // The pairs are kept, because by the time of unsubscribing m_account may hold other
        // positions; the same pairs must be named then.
        m_subscribedPairs = m_account.PricePairs();
        for (const std::string& pair : m_subscribedPairs) {
            // The parameter hides the method of the same name, hence this->.
            this->subscribe("price", pair);
            m_priceTicks.push_back(PriceFeed().Subscribe(
                pair, PriceTopics::Quotes, [this](const PriceTick& tick) { OnPriceTick(tick); }));
        }
    } else {
        for (const std::string& pair : m_subscribedPairs)
            unsubscribe("price", pair);
        m_subscribedPairs.clear();
    }
    m_bPriceSubscribed = subscribe;
}

void CMainDlg::RequestLossCutList() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathLosscutBaseList);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) {
            if (TakeOutcome(outcome))
                OnLossCutReply(outcome.reply);
        },
        true);
}

void CMainDlg::RequestLatestPrices() {
    asyncRequestWith(
        MakeGetLatestPriceRequest(""),
        [this](const ReplyOutcome& outcome) {
            // After a failure the positions stay unvalued and live prices go on moving nothing, so
            // the figures remain those of the gateway.
            if (!TakeOutcome(outcome))
                return;
            std::vector<CPriceInfo> prices;
            ReplyProcessGetLatestPrice(outcome.reply, prices);
            OnLatestPrices(prices);
        },
        true);
}

void CMainDlg::RequestMargin() {
    PositionManager()->UserRequestMarginInfoData(*this, [this](const ReplyOutcome& outcome) {
        if (TakeOutcome(outcome))
            OnMarginReply(outcome.reply);
    });
}

// True only for a good reply, which the caller then handles. The failures are dealt with here and
// free the refresh button, which OnRefresh disabled and no reply handler would now enable.
// Canceled returns early and leaves the button alone, since the newer request will settle it.
bool CMainDlg::TakeOutcome(const ReplyOutcome& outcome) {
    switch (outcome.kind) {
        case ReplyKind::Good:
            return true;
        case ReplyKind::Ng:
        case ReplyKind::SessionError:  // the main frame tells the user; nothing is shown here
            ::ShowReplyError(outcome, [this](const std::string& text) {
                KXMessageBox(this, text, "", kMessageBoxOk);
            });
            break;
        case ReplyKind::Timeout:
            ShowTimeoutText();
            break;
        case ReplyKind::AgentError:  // the bridge has handled it (a redirect starts the re-login)
            break;
        case ReplyKind::Canceled:  // a newer request of the same kind took its place
            return false;
    }
    EnableRefresh(true);
    return false;
}

void CMainDlg::OnRefresh() {
    // Keeps a second click out while the requests run; OnMarginReply or a failure in TakeOutcome
    // enables the button again.
    EnableRefresh(false);
    // Live prices stop first, so that they do not move the old figures while new ones are on their
    // way. The positions are asked for later, by OnMarginReply, when the margin products hold
    // some.
    if (m_bPriceSubscribed)
        SubscribePrices(false);
    RequestMargin();
    RequestLossCutList();
}

void CMainDlg::OnChangeUserInfo(int32_t kind) {
    if (kind == 6)
        RequestLossCutList();
    else if (kind == 5)
        RequestMargin();
}

void CMainDlg::OnLinkDataEvent(const std::string& key) {
    if (key == kLinkPositionInfoReal || key == kLinkReserveInfoReal)
        OnPositionsChanged();
}

void CMainDlg::OnLinkDataEvent(const std::string& key, void* /*data*/) {
    // The data pointer is not needed: the handler reads the new state from the position manager.
    OnLinkDataEvent(key);
}

void CMainDlg::OnPositionsChanged() {
    CPositionManager* positions = PositionManager();
    // Both the positions and the margin must have been loaded once; the event can come when only
    // one of them is there, and the figures would not belong together.
    if (!positions->GetInitResultPositionInfo() || !positions->GetInitResultMarginInfoData())
        return;
    CopyMarginFromManager();
    // The old pairs are dropped before the positions change; the new pairs are worked out from the
    // new positions further down.
    if (m_bPriceSubscribed)
        SubscribePrices(false);
    CopyPositionsFromManager();
    if (!m_account.HoldsPositions()) {
        ShowSummary();
        // No price request follows without positions, so no reply would enable the button later.
        EnableRefresh(true);
        return;
    }
    // The summaries are valued once the latest prices arrive; until then the gateway's figures
    // of these positions stand (shown now, as the position list shows the positions now) and the
    // prices subscribed now move nothing.
    ShowSummary();
    RequestLatestPrices();
    // Sets m_bPriceSubscribed, so OnLatestPrices does not subscribe a second time when the reply
    // arrives.
    SubscribePrices(true);
}

void CMainDlg::OnLatestPrices(const std::vector<CPriceInfo>& prices) {
    // Values the positions and also renews the main frame's price table for the pairs they depend
    // on.
    m_account.OnLatestPrices(prices, GetMainFrame().priceTable);
    ShowSummary();
    // This is the case after OnInitialUpdate, which asks for the latest prices without
    // subscribing.
    if (!m_bPriceSubscribed)
        SubscribePrices(true);
    EnableRefresh(true);
}

void CMainDlg::OnLossCutReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    // These values stand when no record is selected: the rate shows as "-" and the line as "0".
    double rate = 0;
    bool known = false;
    std::string line = "0";
    ForEachRecord(reply, "marginCutBaseList", [&](const kxl::RecordData& record) {
        // The first selected record with a rate settles the matter, and later ones are skipped. A
        // selected record without a rate leaves known false, so the search goes on.
        if (known || GetStringValue(record, "marginCutSelected", true) != "1")
            return;
        const std::string rateText = GetStringValue(record, "marginCutRate", true);
        known = !rateText.empty() && rateText != "-";
        // The rate is a fraction: "0.5" becomes 0.5 and shows as 50.00%.
        rate = known ? std::atof(rateText.c_str()) : 0;
        const std::string lineText = GetStringValue(record, "marginCutLine", true);
        line = lineText.empty() ? "0" : lineText;
    });
    m_account.SetLossCut(rate, known, line);
    ShowSummary();
}

void CMainDlg::OnMarginReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    CPositionManager* positions = PositionManager();
    // The manager takes in the reply first, because the copy below is read from the manager.
    positions->onReplyMarginInfo(reply);
    CopyMarginFromManager();
    if (positions->IsExistPositionDataInMarginProduct())
        positions->UserRequestPositionInfo(this);
    if (m_bPriceSubscribed)
        SubscribePrices(false);
    // The old positions must not be valued against the new margin figures; OnPositionsChanged
    // copies the current ones again.
    m_account.ClearPositionSums();
    ShowSummary();
    EnableRefresh(true);
    // Fired last, when the form's own state is settled: the form is subscribed to this key itself,
    // and its events lead to OnPositionsChanged.
    FireLinkDataEvent(kLinkReserveInfoReal);
}

void CMainDlg::OnPriceTick(const PriceTick& tick) {
    // A price the notice lacks, or one that is no number, values nothing.
    const auto price = [](const TickRate& rate) { return rate.number ? rate.text : std::string(); };
    // OnPrice reads an empty text as 0 and returns false, so such a tick costs no redraw.
    if (m_account.OnPrice(tick.pair, price(tick.bid), price(tick.ask)))
        ShowSummary();
}

// --- agent callbacks ----------------------------------------------------------------------------

void CMainDlg::onError(kxl::VodavoZever* /*agent*/, const kxl::ErrorInfo& error) {
    // The reply that would have enabled the button may not come after an error.
    EnableRefresh(true);
    showError(error);
}

// --- theme and teardown -------------------------------------------------------------------------

void CMainDlg::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    for (int32_t id : {kIdBuyingPower, kIdTotalPL}) {
        if (auto* value = dynamic_cast<CKXStatic*>(ChildWindowById(this, id))) {
            value->SetPostFix(kYenPostfix, kPositiveAmountColor);
            value->update();
        }
    }
    // The theme can change before OnInitialUpdate has created the tabs.
    if (m_pTabCtrl) {
        m_pTabCtrl->ChangeTheme(theme);
        m_pTabCtrl->update();
    }
    if (QWidget* logo = ChildWindowById(this, kIdLogoButton)) {
        SendToWidget(logo, kThemeChangeMessage, 0, theme);
        logo->update();
    }
    for (QWidget* child : ChildWindows(this))
        child->update();
}

void CMainDlg::RemoveVodavoZeverInfo() {
    // Each subscription is guarded by its flag, so a second call finds nothing to undo. The form's
    // own subscriptions go before the base class clears its part.
    if (m_bPriceSubscribed)
        SubscribePrices(false);
    if (m_bLinkSubscribed) {
        UnsubscribeLinkItem(kLinkPositionInfoReal);
        UnsubscribeLinkItem(kLinkReserveInfoReal);
        m_bLinkSubscribed = false;
    }
    // The screen manager must not keep a pointer to tabs that go away with this form. It is
    // cleared only while it still points at these tabs, so another form's tabs stay registered.
    if (m_pTabCtrl && ScreenManager()->GetScreenTabCtrl() == m_pTabCtrl)
        ScreenManager()->SetScreenTabCtrl(nullptr);
    m_account.ClearPositionSums();
    CKXFormView::RemoveVodavoZeverInfo();
}

// --- the main frame's dialog bar ----------------------------------------------------------------

QWidget* MakeToolbarForm(QWidget* parent) {
    // The unique_ptr deletes the form when Create fails; after success it is released, and the Qt
    // parent deletes it.
    auto form = std::make_unique<CMainDlg>();
    if (!form->Create(parent))
        return nullptr;
    form->OnInitialUpdate();
    return form.release();  // owned by parent from here on
}

CKXTabCtrl* ToolbarTabs(QWidget* form) {
    // dynamic_cast gives null for a null pointer and for a widget of another class, so both cases
    // return null.
    auto* toolbar = dynamic_cast<CMainDlg*>(form);
    return toolbar ? toolbar->GetTabCtrl() : nullptr;
}

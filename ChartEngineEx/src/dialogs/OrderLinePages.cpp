// The order-line and position-line settings pages.

#include "ChartEngineEx/dialogs/OrderLinePages.h"
#include "ChartEngineEx/dialogs/ChartPageControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <memory>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/ChartFontText.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "platform/core/AppPath.h"
#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace chartpages {

namespace li = line_ids;

namespace line_pages_detail {

// Id for controls that no code looks up again. Several frames and captions of the style pages
// share it, so it can't identify a single control; a control that must be read, enabled or drawn
// beside needs an id of its own.
constexpr int32_t kNone = -1;

// Appends one control to the template. The default style makes it a tab stop, so a control that
// should be skipped by the Tab key has to pass its own style.
void Add(DialogTemplate& t, int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
         int32_t cy, const char* text = "", uint32_t style = kStyleTabStop,
         const char* className = "") {
    t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
}

// The extra style is added to the tab stop rather than replacing it, so a box passed kStyleHidden
// stays otherwise an ordinary box whose check state can be set and read.
void AddBox(DialogTemplate& t, int32_t id, int32_t x, int32_t y, int32_t cx, const char* text,
            uint32_t extra = kStyleNone) {
    Add(t, id, ControlKind::CheckBox, x, y, cx, 10, text, kStyleTabStop | extra);
}

// Here extra is the whole style: it replaces Add's default tab stop, which keeps captions out of
// the Tab order.
void AddStatic(DialogTemplate& t, int32_t id, int32_t x, int32_t y, int32_t cx, const char* text,
               uint32_t extra = kStyleNone) {
    Add(t, id, ControlKind::Static, x, y, cx, 10, text, extra);
}

// The ids given here are the keys by which the page's handlers, its bit tables and
// UpdateControlDisplay find the controls. An id changed on one side alone makes Control return
// null, and the setting then drops out without an error.
DialogTemplate OrderLineTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = li::kOrderLineTemplate;
    t.caption = "注文制御";
    t.cx = 268;
    t.cy = 162;
    AddBox(t, li::kLineDisp, 8, 6, 120, "注文ライン表示");
    AddStatic(t, li::kShownOrdersCaption, 8, 22, 120, "●表示する注文");
    AddBox(t, li::kOrderNew, 20, 34, 60, "新規");
    AddBox(t, li::kOrderSettle, 90, 34, 60, "決済");
    AddStatic(t, li::kShownStatesCaption, 8, 50, 120, "●表示する注文状況");
    AddBox(t, li::kStatusWaiting, 20, 62, 60, "待機中");
    AddBox(t, li::kStatusWorking, 90, 62, 60, "有効");
    AddBox(t, li::kStatusTrailing, 160, 62, 70, "トレール中");
    // Kept and saved, never shown.
    AddBox(t, li::kStatusCancelling, 20, 62, 60, "取消中", kStyleHidden);
    // These two hidden boxes lie on the places of the waiting and working boxes, which is harmless
    // as long as they stay hidden. Showing one needs a free position first.
    AddBox(t, li::kStatusChanging, 90, 62, 60, "変更中", kStyleHidden);
    AddBox(t, li::kLabelDisp, 8, 78, 120, "Tooltipデータ表示");
    const struct {
        int32_t id;
        const char* text;
    } items[] = {{8034, "注文受付番号"}, {8038, "注文状況"},   {8035, "注文手法"},
                 {8015, "売買"},         {8036, "新規/決済"},  {8037, "執行条件"},
                 {8019, "価格"},         {8025, "注文中数量"}, {8041, "期限"}};
    // Fills a grid of three columns row by row: item 4 lands in column 1, row 1, at x = 20 + 80 =
    // 100 and y = 90 + 12 = 102. The literal 9 has to follow the length of the table above.
    for (int32_t i = 0; i < 9; ++i)
        AddBox(t, items[i].id, 20 + (i % 3) * 80, 90 + (i / 3) * 12, 76, items[i].text);
    AddBox(t, 8020, 20, 126, 76, "子注文有無", kStyleHidden);
    AddStatic(t, li::kCancelCaption, 8, 130, 120, "●取消注文設定");
    AddBox(t, li::kHideConfirm, 20, 144, 110, "確認画面を表示しない。");
    AddBox(t, li::kHideReceipt, 140, 144, 110, "受付画面を表示しない。");
    return t;
}

// Besides its check boxes the page has five profit levels but four edits. An edit holds the upper
// end of its level, and the level below it on the page starts one yen higher, so the lower ends
// are derived and never typed.
DialogTemplate ContractLineTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = li::kContractLineTemplate;
    t.caption = "建玉制御";
    t.cx = 268;
    t.cy = 162;
    AddBox(t, li::kLineDisp, 8, 4, 120, "建玉ライン表示");
    AddBox(t, li::kSummary, 20, 16, 220, "同一建玉(約定価格・売買)をサマリして表示する");
    AddStatic(t, li::kDragCaption, 8, 29, 160, "●ドラッグ＆ドロップ操作設定");
    AddStatic(t, li::kOpenScreenCaption, 20, 42, 76, "注文画面を表示する");
    // The list starts empty; InitOrderScreenCombo fills it once the window exists.
    Add(t, li::kOpenScreen, ControlKind::ComboBox, 100, 40, 80, 60, "",
        kStyleTabStop | kStyleDropDownList);
    AddBox(t, li::kLabelDisp, 8, 56, 120, "Tooltipデータ表示");
    const struct {
        int32_t id;
        const char* text;
    } items[] = {{8015, "売買"},         {8019, "約定価格"}, {8025, "建玉数量(決済可能)"},
                 {8013, "建玉成立日時"}, {8021, "評価損益"}, {8033, "スワップポイント"}};
    // The last column is wider to hold the longest caption and ends at 172 + 90 = 262, within the
    // page width of 268. Item 5 lands in column 2, row 1, at x = 172 and y = 78.
    const int32_t columnX[] = {20, 96, 172}, columnWidth[] = {72, 72, 90};
    for (int32_t i = 0; i < 6; ++i)
        AddBox(t, items[i].id, columnX[i % 3], 67 + (i / 3) * 11, columnWidth[i % 3],
               items[i].text);
    AddBox(t, li::kProfitsDisp, 8, 90, 120, "評価損益アイコン表示");
    const char* captions[] = {"損益レベル１", "損益レベル２", "損益レベル３", "損益レベル４",
                              "損益レベル５"};
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t y = 101 + i * 12;
        // The level's two icons are drawn in the 24 units right of the caption.
        AddStatic(t, li::kLevelCaption[i], 20, y + 1, 48, captions[i]);
        // The first level always starts at 1, so its text is complete here. The others get a bare
        // sign, and UpdateProfits writes the number from the edit one row up.
        AddStatic(t, li::kLevelFrom[i], 92, y + 1, 44, i == 0 ? "±1" : "±", kStyleRight);
        AddStatic(t, li::kLevelYenFrom[i], 138, y + 1, 18, "円 ～");
        // The fifth level is open at the top and so has no edit and no unit behind it.
        if (i < 4) {
            Add(t, li::kStepEdit[i], ControlKind::Edit, 158, y, 60, 11, "",
                kStyleTabStop | kStyleBorder | kStyleRight | kStyleNumber);
            AddStatic(t, li::kStepYen[i], 220, y + 1, 10, "円");
        }
    }
    return t;
}

// A style page: a "ライン" row (colour and style), the "Tooltip" rows "背景色" and "文字色" and a
// "フォント" row, one column per side under group boxes of two columns.
template <std::size_t N>
DialogTemplate StyleTemplate(int32_t id, const char* caption,
                             const std::array<li::SideIds, N>& sides,
                             const std::array<const char*, N / 2>& groups,
                             const std::array<const char*, 2>& columns) {
    // Sides come in pairs: side s stands in group s / 2 and column s % 2, so N has to be even. The
    // order of the sides array decides which headings a side appears under, and the arrays from
    // OrderSides and ContractSides must use the same order.
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = id;
    t.caption = caption;
    t.cx = 268;
    t.cy = 150;
    // The row captions end short of the first group box (kLeft - 4).
    constexpr int32_t kLeft = 74, kColumn = 46, kGroup = 2 * kColumn + 6;
    // With kGroup = 2 * 46 + 6 = 98, the first box spans x 70 to 166 and the second 168 to 264,
    // which leaves a gap of 2 and stays inside the width of 268.
    for (std::size_t g = 0; g < N / 2; ++g) {
        const int32_t x = kLeft + static_cast<int32_t>(g) * kGroup;
        Add(t, kNone, ControlKind::GroupBox, x - 4, 4, kGroup - 2, 138, groups[g], kStyleNone);
        for (int32_t c = 0; c < 2; ++c)
            Add(t, kNone, ControlKind::Static, x + c * kColumn, 18, kColumn - 4, 10, columns[c],
                kStyleCenter);
    }
    AddStatic(t, kNone, 8, 36, 56, "ライン");
    AddStatic(t, kNone, 8, 72, 30, "Tooltip");
    AddStatic(t, kNone, 40, 72, 28, "背景色");
    AddStatic(t, kNone, 40, 92, 28, "文字色");
    AddStatic(t, kNone, 8, 114, 56, "フォント");
    for (std::size_t s = 0; s < N; ++s) {
        // Side 3, for example, is in group 1, column 1: x = 74 + 98 + 46 = 218, and its 40 wide
        // controls end at 258.
        const int32_t x =
            kLeft + static_cast<int32_t>(s / 2) * kGroup + static_cast<int32_t>(s % 2) * kColumn;
        const li::SideIds& ids = sides[s];
        // The class names must yield the types that ShowSide, StoreSide and PrepareStyleCombos
        // cast to. A control of another type fails the cast and is skipped silently.
        Add(t, ids.lineColour, ControlKind::Custom, x, 34, 40, 13, "", kStyleTabStop,
            "CColourPicker");
        Add(t, ids.lineStyle, ControlKind::Custom, x, 50, 40, 13, "", kStyleTabStop,
            "CLineStyleCombo");
        Add(t, ids.labelBack, ControlKind::Custom, x, 70, 40, 13, "", kStyleTabStop,
            "CColourPicker");
        Add(t, ids.labelText, ControlKind::Custom, x, 90, 40, 13, "", kStyleTabStop,
            "CColourPicker");
        Add(t, ids.font, ControlKind::PushButton, x, 112, 40, 14, "設定");
    }
    return t;
}

// The level icons and their mask from the install's pictures, read once (an install without
// them is looked at again by the next paint).
struct LevelIcons {
    // Five columns, one per profit level, by two rows of 16 x 16 cells, the upper row for profit
    // and the lower for loss. Null while the picture could not be read.
    std::shared_ptr<const Bitmap> icons;
    // Same cell layout as the icons, because OnPaint uses one source position for both.
    std::shared_ptr<const Bitmap> mask;
};

// The two pictures are useful only as a pair, so if either is missing both are read again. Callers
// must test both pointers before drawing.
const LevelIcons& LoadLevelIcons() {
    static LevelIcons loaded;
    if (!loaded.icons || !loaded.mask) {
        const std::string folder = platform::GetAppPath() + "/Image/chart/mark";
        loaded.icons = Bitmap::load(folder + std::to_string(li::kLevelIcons) + ".png");
        loaded.mask = Bitmap::load(folder + std::to_string(li::kLevelIconMask) + ".png");
    }
    return loaded;
}

// Runs a handler when the watched edit loses the focus.
class FocusOutFilter final : public QObject {
public:
    // The edit is passed as parent, so Qt deletes the filter together with the edit and nobody
    // else has to own it.
    FocusOutFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler_(std::move(handler)) {}

protected:
    // Runs the handler before the edit itself sees the event, then returns the base result so the
    // event still reaches the edit. Swallowing it would leave the edit unaware that it lost the
    // focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

}  // namespace line_pages_detail

namespace lpd = line_pages_detail;

// ---- LineSetupPage

// The page's window: its template's controls, and the page's own painting over the ground.
class LineSetupPage::Window final : public TemplateDialog {
public:
    // Keeps a reference to the page, which therefore has to outlive the window's last paint.
    Window(LineSetupPage& page, const DialogTemplate& t)
        : TemplateDialog(t, nullptr, ChartPageControls()), page_(page) {}

protected:
    // The template dialog paints first, so what the page draws ends up on top of the ground.
    // OnPaint opens its own painter on the window, which Qt expects to happen inside a paint event
    // like this one.
    void paintEvent(QPaintEvent* event) override {
        TemplateDialog::paintEvent(event);
        page_.OnPaint(*this);
    }

private:
    LineSetupPage& page_;
};

LineSetupPage::LineSetupPage(std::string title, const DialogTemplate& pageTemplate)
    : PropertyPage(std::move(title)), template_(pageTemplate) {}

LineSetupPage::~LineSetupPage() = default;

// Builds the window and indexes its children by control id. window_ and controls_ have to be set
// before OnWindowMade, since the hooks there find their controls through Control, which returns
// null without a window.
QWidget* LineSetupPage::createWindow(QWidget* parent) {
    auto* dialog = new Window(*this, template_);
    dialog->makeChildPage(parent);
    window_ = dialog;
    // The page can be given a new window, so entries pointing into the previous one have to go
    // first.
    controls_.clear();
    // emplace keeps the first child found for an id. Controls that share an id are therefore not
    // all reachable through Control.
    for (QWidget* child : ChildWindows(dialog))
        controls_.emplace(ControlIdOf(child), child);
    const Size client = template_.clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    OnWindowMade();
    return dialog;
}

// Returns null for an unknown id and when there is no window, and the callers here all allow for
// that. The window test comes before the lookup because controls_ is not emptied until the next
// createWindow and may still hold the old window's entries.
QWidget* LineSetupPage::Control(int32_t id) const {
    // The window made last, alive (the sheet sets window() only after createWindow returns).
    if (window_ == nullptr)
        return nullptr;
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// Saving copies the controls into the page's members; the other direction fills the controls from
// the members. Neither step reports a failure of its own, so input rules such as those in
// CheckInputValues are not applied here.
bool LineSetupPage::exchange(DataExchange& dx) {
    if (dx.saving())
        UpdateProperties();
    else
        SetControlVal();
    return dx.ok();
}

// Without a window there is nothing to copy, and the call succeeds with the members unchanged.
bool LineSetupPage::UpdateData(bool save) {
    if (window_ == nullptr)
        return true;
    DataExchange dx(*window_,
                    save ? ExchangeDirection::FromControls : ExchangeDirection::ToControls);
    return exchange(dx);
}

// A missing control counts as unchecked, so saving clears the bit of a box that is not on the
// page.
bool LineSetupPage::IsChecked(int32_t id) const {
    const auto* box = qobject_cast<const QAbstractButton*>(Control(id));
    return box != nullptr && box->isChecked();
}

// setChecked does not emit clicked, so the handlers set through OnClicked don't run. Code that
// changes a box here has to refresh the dependent controls itself.
void LineSetupPage::SetCheck(int32_t id, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(Control(id)))
        box->setChecked(checked);
}

void LineSetupPage::Enable(int32_t id, bool enable) {
    if (QWidget* control = Control(id))
        control->setEnabled(enable);
}

// The window is the context object of the connection, so Qt drops the handler when the window is
// destroyed. The handlers capture the page and must not run without a window.
void LineSetupPage::OnClicked(int32_t id, std::function<void()> handler) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
        QObject::connect(button, &QAbstractButton::clicked, window_, std::move(handler));
}

// ---- COrderLineSetupDlg

COrderLineSetupDlg::COrderLineSetupDlg() : LineSetupPage("注文制御", Template()) {}

COrderLineSetupDlg::~COrderLineSetupDlg() = default;

// The constructor calls this to build its base class, before the object is complete, so it must
// not touch members. The template is built on first use and then shared by later pages.
const DialogTemplate& COrderLineSetupDlg::Template() {
    static const DialogTemplate t = lpd::OrderLineTemplate();
    return t;
}

// The click handlers keep two things in step: which controls are enabled, and that at least one
// order kind and one order state stay ticked. They respond to user clicks, not to the boxes being
// filled by SetControlVal.
void COrderLineSetupDlg::OnWindowMade() {
    OnClicked(li::kLineDisp, [this] { OnBnClickedChkLineDisp(); });
    OnClicked(li::kLabelDisp, [this] { OnBnClickedChkLabelDisp(); });
    for (int32_t id : {li::kStatusWaiting, li::kStatusWorking, li::kStatusTrailing,
                       li::kStatusCancelling, li::kStatusChanging})
        OnClicked(id, [this] { UpdateOrderStatus(); });
    for (int32_t id : {li::kOrderNew, li::kOrderSettle})
        OnClicked(id, [this] { UpdateDispOrder(); });
}

void COrderLineSetupDlg::SetControlVal() {
    for (const li::BitBox& box : li::kOrderDispBoxes)
        SetCheck(box.id, (m_nDispOption & box.bit) != 0);
    for (const li::BitBox& box : li::kOrderItemBoxes)
        SetCheck(box.id, (m_nDispInfoItems & box.bit) != 0);
    // Has to come last: it reads the check states set above, and setting them triggered no
    // handler.
    UpdateControlDisplay();
}

// Both masks are rebuilt from zero, so a bit without an entry in the box tables does not survive a
// save. Disabled and hidden boxes count like the others, so switching the line display off keeps
// the remaining choices.
void COrderLineSetupDlg::UpdateProperties() {
    int32_t disp = 0, items = 0;
    for (const li::BitBox& box : li::kOrderDispBoxes)
        if (IsChecked(box.id))
            disp |= box.bit;
    for (const li::BitBox& box : li::kOrderItemBoxes)
        if (IsChecked(box.id))
            items |= box.bit;
    m_nDispOption = disp;
    m_nDispInfoItems = items;
}

// The line display box is the master switch and is left enabled itself, otherwise it could not be
// turned on again. The item boxes depend on two switches, the line display and the tooltip box.
void COrderLineSetupDlg::UpdateControlDisplay() {
    const bool shown = IsChecked(li::kLineDisp);
    for (int32_t id :
         {li::kShownOrdersCaption, li::kShownStatesCaption, li::kOrderNew, li::kOrderSettle,
          li::kStatusWaiting, li::kStatusWorking, li::kStatusTrailing, li::kStatusCancelling,
          li::kStatusChanging, li::kLabelDisp})
        Enable(id, shown);
    SetEnableLabelInfo(shown && IsChecked(li::kLabelDisp));
    for (int32_t id : {li::kCancelCaption, li::kHideConfirm, li::kHideReceipt})
        Enable(id, shown);
}

void COrderLineSetupDlg::SetEnableLabelInfo(bool enable) {
    for (const li::BitBox& box : li::kOrderItemBoxes)
        Enable(box.id, enable);
}

// Keeps at least one order kind ticked. Unticking the last one ticks the new-order box: if that
// was the box just cleared it comes straight back, and if it was the settle box the choice moves
// over.
void COrderLineSetupDlg::UpdateDispOrder() {
    if (!IsChecked(li::kOrderNew) && !IsChecked(li::kOrderSettle))
        SetCheck(li::kOrderNew, true);
}

// Keeps at least one state ticked, falling back to waiting. The two hidden boxes count as well, so
// if a stored value ticked one of them, the three visible boxes can all be cleared.
void COrderLineSetupDlg::UpdateOrderStatus() {
    for (int32_t id : {li::kStatusWaiting, li::kStatusWorking, li::kStatusCancelling,
                       li::kStatusChanging, li::kStatusTrailing})
        if (IsChecked(id))
            return;
    SetCheck(li::kStatusWaiting, true);
}

void COrderLineSetupDlg::OnBnClickedChkLineDisp() {
    UpdateControlDisplay();
}

// Needs no test of the line display box, because the tooltip box can be clicked only while that
// one is ticked.
void COrderLineSetupDlg::OnBnClickedChkLabelDisp() {
    SetEnableLabelInfo(IsChecked(li::kLabelDisp));
}

// ---- CContractLineSetupDlg

CContractLineSetupDlg::CContractLineSetupDlg() : LineSetupPage("建玉制御", Template()) {}

CContractLineSetupDlg::~CContractLineSetupDlg() = default;

const DialogTemplate& CContractLineSetupDlg::Template() {
    static const DialogTemplate t = lpd::ContractLineTemplate();
    return t;
}

void CContractLineSetupDlg::OnWindowMade() {
    OnClicked(li::kLineDisp, [this] { OnBnClickedChkLineDisp(); });
    OnClicked(li::kLabelDisp, [this] { OnBnClickedChkLabelDisp(); });
    OnClicked(li::kProfitsDisp, [this] { OnBnClickedChkProfitsDisp(); });
    // Edit i feeds the start of level i + 1: leaving edit 0 refreshes kLevelFrom[1]. kLevelFrom
    // therefore needs one entry more than kStepEdit.
    for (std::size_t i = 0; i < li::kStepEdit.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(Control(li::kStepEdit[i]))) {
            const int32_t editId = li::kStepEdit[i], staticId = li::kLevelFrom[i + 1];
            // The ids are captured by value because the handler runs long after this loop has
            // ended.
            edit->installEventFilter(new lpd::FocusOutFilter(
                edit, [this, editId, staticId] { UpdateProfits(editId, staticId); }));
        }
    }
    // The rows have to exist before SetControlVal runs, since SetOpenScreenVal selects among
    // existing rows and adds none.
    InitOrderScreenCombo();
}

// The names and kOpenScreens are parallel lists, so a new screen needs an entry in both. Each row
// carries its value as item data, which keeps the stored value independent of the row's position.
void CContractLineSetupDlg::InitOrderScreenCombo() {
    auto* combo = qobject_cast<QComboBox*>(Control(li::kOpenScreen));
    if (combo == nullptr)
        return;
    combo->clear();
    const char* names[] = {"単一注文", "OCO", "ストリーミング"};
    for (std::size_t i = 0; i < li::kOpenScreens.size(); ++i)
        combo->addItem(QString::fromUtf8(names[i]), li::kOpenScreens[i]);
    SetOpenScreenVal();
}

// Selects the row whose data equals the stored value. A value that matches no row falls back to
// the first one, and the next save then stores that row's value in its place.
void CContractLineSetupDlg::SetOpenScreenVal() {
    auto* combo = qobject_cast<QComboBox*>(Control(li::kOpenScreen));
    if (combo == nullptr)
        return;
    for (int32_t i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() == m_nOpenScreen) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void CContractLineSetupDlg::SetControlVal() {
    SetOpenScreenVal();
    for (const li::BitBox& box : li::kContractDispBoxes)
        SetCheck(box.id, (m_nDispOption & box.bit) != 0);
    for (const li::BitBox& box : li::kContractItemBoxes)
        SetCheck(box.id, (m_nDispInfoItems & box.bit) != 0);
    for (std::size_t i = 0; i < li::kStepEdit.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(Control(li::kStepEdit[i])))
            edit->setText(QString::number(static_cast<qlonglong>(m_llProfitLevel[i])));
        // Setting the text moves no focus, so the filter does not fire and the next level's start
        // has to be refreshed by hand.
        UpdateProfits(li::kStepEdit[i], li::kLevelFrom[i + 1]);
    }
    // Last, because it reads the boxes set above to decide what is enabled and whether the icons
    // are drawn.
    UpdateControlDisplay();
}

// Works like the order page's save, with the screen and the four levels added. The levels are
// stored as parsed, without an order check; that is the separate job of CheckInputValues.
void CContractLineSetupDlg::UpdateProperties() {
    int32_t disp = 0, items = 0;
    for (const li::BitBox& box : li::kContractDispBoxes)
        if (IsChecked(box.id))
            disp |= box.bit;
    for (const li::BitBox& box : li::kContractItemBoxes)
        if (IsChecked(box.id))
            items |= box.bit;
    m_nDispOption = disp;
    m_nDispInfoItems = items;
    // With no row selected the data would convert to 0 and overwrite the stored screen, so the
    // member is left alone in that case.
    if (auto* combo = qobject_cast<QComboBox*>(Control(li::kOpenScreen));
        combo != nullptr && combo->currentIndex() >= 0)
        m_nOpenScreen = combo->currentData().toInt();
    for (std::size_t i = 0; i < li::kStepEdit.size(); ++i)
        if (auto* edit = qobject_cast<QLineEdit*>(Control(li::kStepEdit[i])))
            m_llProfitLevel[i] = platform::LeadingInt64(edit->text().toStdString());
}

// The line display switches the whole page. Item boxes and profit levels each need their own box
// ticked too, and those boxes keep their ticks while disabled, so switching the line back on
// restores the earlier state.
void CContractLineSetupDlg::UpdateControlDisplay() {
    const bool shown = IsChecked(li::kLineDisp);
    for (int32_t id : {li::kDragCaption, li::kOpenScreen, li::kOpenScreenCaption, li::kLabelDisp,
                       li::kSummary, li::kProfitsDisp})
        Enable(id, shown);
    SetEnableLabelInfo(shown && IsChecked(li::kLabelDisp));
    SetEnableProfitsControls(shown && IsChecked(li::kProfitsDisp));
}

void CContractLineSetupDlg::SetEnableLabelInfo(bool enable) {
    for (const li::BitBox& box : li::kContractItemBoxes)
        Enable(box.id, enable);
}

// There are two loops because the level ids come in fives and the step ids in fours, and arrays of
// different length can't share one braced list. The repaint at the end makes OnPaint read the
// check boxes again, so they must have their new state before this is called.
void CContractLineSetupDlg::SetEnableProfitsControls(bool enable) {
    for (const auto* ids : {&li::kLevelCaption, &li::kLevelFrom, &li::kLevelYenFrom})
        for (int32_t id : *ids)
            Enable(id, enable);
    for (const auto* ids : {&li::kStepEdit, &li::kStepYen})
        for (int32_t id : *ids)
            Enable(id, enable);
    // The icons are drawn or erased.
    if (PageWindow() != nullptr)
        PageWindow()->update();
}

// Trims the text and puts a comma before every third digit left of the decimal point, leaving the
// fraction as it is. "-1234567" becomes "-1,234,567" and "1234.5" becomes "1,234.5".
std::string CContractLineSetupDlg::GetCommaString(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    std::string s = first == std::string::npos
                        ? std::string()
                        : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    const std::size_t point = s.find('.');
    // p is the end of the whole part, and n, once the sign is taken off, is its number of digits.
    const std::size_t p = point == std::string::npos ? s.size() : point;
    std::size_t n = p;
    // Without this "-123" would count as four characters and come out as "-,123".
    if (n > 0 && (s[0] == '+' || s[0] == '-'))
        --n;
    // Also catches empty text, where n is 0 and the unsigned n - 1 below would wrap round to a
    // huge count.
    if (n <= 3)
        return s;
    // The - 1 avoids a leading comma: six digits give one comma, seven give two.
    const std::size_t commas = (n - 1) / 3;
    // Goes from right to left so that p stays valid, as each insertion shifts only the text after
    // it. For "-1234567" p is 8 and the commas go in at 5 and then at 2.
    for (std::size_t k = 1; k <= commas; ++k)
        s.insert(p - 3 * k, ",");
    return s;
}

// Shows the start of the next level, one above the edit's value: 1000 in the edit gives "±1,001"
// in the label. The result is 0 in all cases and the callers here ignore it.
int32_t CContractLineSetupDlg::UpdateProfits(int32_t editId, int32_t staticId) {
    auto* edit = qobject_cast<QLineEdit*>(Control(editId));
    auto* label = qobject_cast<QLabel*>(Control(staticId));
    if (edit == nullptr || label == nullptr)
        return 0;
    int64_t next = platform::LeadingInt64(edit->text().toStdString());
    // The largest value is shown as it is, because adding 1 would overflow a signed integer, which
    // is undefined in C++.
    if (next < std::numeric_limits<int64_t>::max())
        ++next;
    label->setText(QString::fromStdString("±" + GetCommaString(std::to_string(next))));
    return 0;
}

// Checks the texts in the edits, not the stored levels: the first must be at least 1 and each
// later one greater than the one before. 100, 500, 500 fails at the third. The first failure is
// reported and ends the check. With the line or the profit icons switched off the levels are not
// in use and pass unchecked.
bool CContractLineSetupDlg::CheckInputValues() {
    if (!IsChecked(li::kLineDisp) || !IsChecked(li::kProfitsDisp))
        return true;
    struct Check {
        const char* empty;
        const char* order;
    };
    // One entry per step edit, in the same order, because the loop index picks the message.
    static const Check checks[] = {
        {"「損益±1」項目に値が存在しません。", "「損益±1」は１ 以上の値でご入力ください。"},
        {"「損益±2」項目に値が存在しません。",
         "入力した値が「損益±2」＞「損益±1」の範囲にありません。"},
        {"「損益±3」項目に値が存在しません。",
         "入力した値が「損益±3」＞「損益±2」の範囲にありません。"},
        {"「損益±4」項目に値が存在しません。",
         "入力した値が「損益±4」＞「損益±3」の範囲にありません。"},
    };
    int64_t previous = 0;
    for (std::size_t i = 0; i < li::kStepEdit.size(); ++i) {
        auto* edit = qobject_cast<QLineEdit*>(Control(li::kStepEdit[i]));
        // A missing edit ends the check as passed, with no message.
        if (edit == nullptr)
            return true;
        const std::string text = edit->text().toStdString();
        const int64_t value = platform::LeadingInt64(text);
        const char* failure = nullptr;
        // Tested before the number so that an empty edit gets its own message instead of the one
        // about the range.
        if (text.empty())
            failure = checks[i].empty;
        else if (i == 0 ? value < 1 : value <= previous)
            failure = checks[i].order;
        if (failure != nullptr) {
            DisplayErrMsg(failure);
            // The focus is moved after the message call returns, which puts the user in the edit
            // that has to be corrected.
            edit->setFocus();
            return false;
        }
        previous = value;
    }
    return true;
}

// Both branches show the same text with an empty title; the desktop mode flag only picks which
// kind of message box appears.
void CContractLineSetupDlg::DisplayErrMsg(const std::string& text) {
    if (m_bDesktopMode != 0)
        KXMessageBoxEx(PageWindow(), text, "", 0);
    else
        ShowMessageBox(PageWindow(), text, "", kMessageBoxOk);
}

// Draws both icons of each level beside its caption. With either switch off it returns at once,
// and since the ground has just been repainted, that is what erases icons drawn earlier.
void CContractLineSetupDlg::OnPaint(QWidget& window) {
    if (!IsChecked(li::kLineDisp) || !IsChecked(li::kProfitsDisp))
        return;
    const lpd::LevelIcons& icons = lpd::LoadLevelIcons();
    if (!icons.icons || !icons.mask)
        return;
    QPainter painter(&window);
    PainterContext dc(painter, ClientRectOf(&window));
    for (int32_t i = 0; i < 5; ++i) {
        QWidget* caption = Control(li::kLevelCaption[i]);
        if (caption == nullptr)
            continue;
        // The position is taken from the live caption rather than from the template's numbers, so
        // the icons follow wherever the caption really is in the window.
        const Rect r = WindowRectInParent(caption);
        // The profit icon (upper row), then the loss icon (lower row): mask, then picture.
        for (int32_t row = 0; row < 2; ++row) {
            // The icons stand side by side, 16 wide with a gap of 1, although their cells lie one
            // above the other in the picture. Level index 2 with row 1 takes the cell at (32, 16)
            // and draws it at r.right + 18.
            const Rect dest = Rect::fromPointSize({r.right + 1 + row * 17, r.top - 2}, {16, 16});
            const Point cell{16 * i, 16 * row};
            // The order matters: And with the mask blacks out the icon's shape in the ground, then
            // Or lays the picture into that hole. The other way round, the mask would wipe out the
            // picture just drawn.
            dc.bitBlt(dest, icons.mask.get(), cell, BlitOp::And);
            dc.bitBlt(dest, icons.icons.get(), cell, BlitOp::Or);
        }
    }
}

void CContractLineSetupDlg::OnBnClickedChkLineDisp() {
    UpdateControlDisplay();
}

void CContractLineSetupDlg::OnBnClickedChkLabelDisp() {
    SetEnableLabelInfo(IsChecked(li::kLabelDisp));
}

// The line display box must be ticked for this one to be clickable, so its own state is enough.
// The call also repaints the window, which draws or removes the icons.
void CContractLineSetupDlg::OnBnClickedChkProfitsDisp() {
    SetEnableProfitsControls(IsChecked(li::kProfitsDisp));
}

// ---- the style pages

namespace line_pages_detail {

// Binds one side's controls: the pickers' colours and the line style (the combo's row + 1).
void ShowSide(LineSetupPage& page, const li::SideIds& ids, const DLINEGROUP& side) {
    if (auto* picker = dynamic_cast<CColourPicker*>(page.Control(ids.lineColour)))
        picker->SetColour(side.m_crLine);
    if (auto* picker = dynamic_cast<CColourPicker*>(page.Control(ids.labelBack)))
        picker->SetColour(side.m_crLabelBack);
    if (auto* picker = dynamic_cast<CColourPicker*>(page.Control(ids.labelText)))
        picker->SetColour(side.m_crLabelText);
    // Stored styles count from 1 and rows from 0, so style 3 selects row 2. StoreSide adds the 1
    // back.
    if (auto* combo = dynamic_cast<CLineStyleCombo*>(page.Control(ids.lineStyle)))
        combo->setCurrentIndex(side.m_nStyle - 1);
}

// The reverse of ShowSide. A control that is missing leaves its field unchanged. The font is not
// handled here because ChooseSideFont has already written it to the side.
void StoreSide(LineSetupPage& page, const li::SideIds& ids, DLINEGROUP& side) {
    if (auto* picker = dynamic_cast<CColourPicker*>(page.Control(ids.lineColour)))
        side.m_crLine = picker->GetColour();
    if (auto* picker = dynamic_cast<CColourPicker*>(page.Control(ids.labelBack)))
        side.m_crLabelBack = picker->GetColour();
    if (auto* picker = dynamic_cast<CColourPicker*>(page.Control(ids.labelText)))
        side.m_crLabelText = picker->GetColour();
    if (auto* combo = dynamic_cast<CLineStyleCombo*>(page.Control(ids.lineStyle)))
        side.m_nStyle = combo->currentIndex() + 1;
}

// The font button: the font dialog on the side's label font and its label text colour (as the
// picker shows it); OK takes both, Cancel changes nothing.
void ChooseSideFont(LineSetupPage& page, const li::SideIds& ids, DLINEGROUP& side) {
    auto* textPicker = dynamic_cast<CColourPicker*>(page.Control(ids.labelText));
    FontRequest request;
    request.initial = LogicalFontOf(side.m_Font);
    // The picker may show a colour that has not been stored yet, so it takes precedence over the
    // side's own value.
    request.initialColor = textPicker != nullptr ? textPicker->GetColour() : side.m_crLabelText;
    const std::optional<FontChoice> choice =
        CurrentCommonDialogs().chooseFont(page.PageWindow(), request);
    if (!choice)
        return;
    // The font goes straight into the side, as no control on the page holds it. The colour goes to
    // the picker and reaches the side with the next StoreSide.
    CopyFont(choice->font, side.m_Font);
    if (textPicker != nullptr)
        textPicker->SetColour(choice->color);
}

// Called from OnWindowMade, so the option is in place before ShowSide selects a row.
void PrepareStyleCombos(LineSetupPage& page, const li::SideIds& ids) {
    if (auto* combo = dynamic_cast<CLineStyleCombo*>(page.Control(ids.lineStyle)))
        combo->SetStyleOption(3);
}

}  // namespace line_pages_detail

COrderStyleSetupDlg::COrderStyleSetupDlg() : LineSetupPage("注文スタイル", Template()) {}

COrderStyleSetupDlg::~COrderStyleSetupDlg() = default;

const DialogTemplate& COrderStyleSetupDlg::Template() {
    // The first pair of sides falls under the new-order group and the second under settlement,
    // each with sell on the left and buy on the right.
    static const DialogTemplate t =
        lpd::StyleTemplate<4>(li::kOrderStyleTemplate, "注文スタイル", li::kOrderSides,
                              {"新規", "決済"}, {"売注文", "買注文"});
    return t;
}

namespace line_pages_detail {

// The order must match li::kOrderSides and the headings in Template: index 2 is the sell column of
// the settlement group. Swapping entries would load and save one side's settings under another's
// heading. The pointers lead into prop and are valid only as long as it is.
std::array<DLINEGROUP*, 4> OrderSides(DORDERLINEPROP& prop) {
    return {&prop.m_Sell, &prop.m_Buy, &prop.m_SellSettle, &prop.m_BuySettle};
}

// Sell comes before buy, to match li::kContractSides and the column headings.
std::array<DLINEGROUP*, 2> ContractSides(DCONTRACTLINEPROP& prop) {
    return {&prop.m_Sell, &prop.m_Buy};
}

}  // namespace line_pages_detail

void COrderStyleSetupDlg::OnWindowMade() {
    for (std::size_t s = 0; s < li::kOrderSides.size(); ++s) {
        lpd::PrepareStyleCombos(*this, li::kOrderSides[s]);
        // The index is captured by value and the side is looked up at the click, so the handler
        // works on what m_OrderLineProp holds at that moment.
        OnClicked(li::kOrderSides[s].font, [this, s] {
            lpd::ChooseSideFont(*this, li::kOrderSides[s], *lpd::OrderSides(m_OrderLineProp)[s]);
        });
    }
}

void COrderStyleSetupDlg::SetControlVal() {
    const auto sides = lpd::OrderSides(m_OrderLineProp);
    for (std::size_t s = 0; s < sides.size(); ++s)
        lpd::ShowSide(*this, li::kOrderSides[s], *sides[s]);
}

// Writes the colours and line styles into the existing record, so fonts chosen meanwhile are kept.
void COrderStyleSetupDlg::UpdateProperties() {
    const auto sides = lpd::OrderSides(m_OrderLineProp);
    for (std::size_t s = 0; s < sides.size(); ++s)
        lpd::StoreSide(*this, li::kOrderSides[s], *sides[s]);
}

CContractStyleSetupDlg::CContractStyleSetupDlg() : LineSetupPage("建玉スタイル", Template()) {}

CContractStyleSetupDlg::~CContractStyleSetupDlg() = default;

const DialogTemplate& CContractStyleSetupDlg::Template() {
    // Two sides make a single group, so the right half of the page stays empty.
    static const DialogTemplate t =
        lpd::StyleTemplate<2>(li::kContractStyleTemplate, "建玉スタイル", li::kContractSides,
                              {"建玉"}, {"売建玉", "買建玉"});
    return t;
}

// Wires each side as the order style page does, with the font button working directly on
// m_ContractLineProp.
void CContractStyleSetupDlg::OnWindowMade() {
    for (std::size_t s = 0; s < li::kContractSides.size(); ++s) {
        lpd::PrepareStyleCombos(*this, li::kContractSides[s]);
        OnClicked(li::kContractSides[s].font, [this, s] {
            lpd::ChooseSideFont(*this, li::kContractSides[s],
                                *lpd::ContractSides(m_ContractLineProp)[s]);
        });
    }
}

void CContractStyleSetupDlg::SetControlVal() {
    const auto sides = lpd::ContractSides(m_ContractLineProp);
    for (std::size_t s = 0; s < sides.size(); ++s)
        lpd::ShowSide(*this, li::kContractSides[s], *sides[s]);
}

// Updates the record in place through the side pointers; fields that have no control on the page
// keep their values.
void CContractStyleSetupDlg::UpdateProperties() {
    const auto sides = lpd::ContractSides(m_ContractLineProp);
    for (std::size_t s = 0; s < sides.size(); ++s)
        lpd::StoreSide(*this, li::kContractSides[s], *sides[s]);
}

}  // namespace chartpages

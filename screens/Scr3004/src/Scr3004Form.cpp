/*
 * Runs the open-position list screen: it builds the controls, asks for the positions, fills the
 * list and the totals, and hands the shown rows to m_valuation for live prices. A search or a view
 * switch only sends a request; the refill comes with a link event, which ends in Load. Load stops
 * the price subscriptions and clears the valuation before it replaces m_set. m_nLoad numbers the
 * loads so that a late price reply can be told from the current one. The grid cells carry state
 * too: ticks and hidden indexes are read back from them.
 */
#include "Scr3004Form.h"

#include <QComboBox>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "PositionListLayouts.h"
#include "platform/core/IniFile.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

KX_SCREEN_LIBRARY(Scr3004, Scr3004Form)

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kLinkParentOrderNo = "LINK_PARENT_ORDERNO";
constexpr const char* kLinkParentOrderDate = "LINK_PARENT_ORDERDATE";
constexpr const char* kLinkCurrencyInfo3004 = "LINK_CURRENCY_INFO";
constexpr const char* kBuyRowText = "買";
constexpr const char* kSellRowText = "売";
constexpr const char* kTotalRowText = "合計";
// Screen-data values are read into a buffer of this size.
constexpr std::size_t kScreenDataBuffer3004 = 128;
// Control code for a check cell that must not offer a box: total rows, unused rows and positions
// that cannot be settled from here.
constexpr uint16_t kPlainCell = 52513;

// Gives for example "USD[150.123]", or "-" when there is no quote currency to convert.
// PositionListValuation writes the same form when the rate moves, so the two must stay alike.
std::string SettlementCurrencyText(const std::string& quoteCurrency, const std::string& rate) {
    return quoteCurrency.empty() ? std::string("-") : quoteCurrency + "[" + rate + "]";
}

// A pair without a master record is treated as having four decimals.
int32_t PairDecimals(const std::string& pair) {
    const tagMASTER_INFO* info = MasterManager()->GetCurrencyInfo(pair);
    return info ? info->priceDecimals : 4;
}

}  // namespace

Scr3004Form::Scr3004Form() = default;

Scr3004Form::~Scr3004Form() {
    // The screen's teardown (price subscriptions, link key) runs while its overrides exist,
    // when the host did not run it.
    OnDestroy();
}

// The positions of the controls appear again in the colour table of OnInitialUpdate, 498 and 8 for
// the search button for example, so a control moved here has to be moved there as well. The two
// grids are custom items that CreateForm turns into CKXGrid objects by their ids.
platform::ui::DialogTemplate Scr3004Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = kScreenNo;
    t.cx = 821;
    t.cy = 430;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdStrip, ControlKind::Static, 3, 3, 815, 57, ""),
        TemplateItem(kIdCurrencyCombo, ControlKind::ComboBox, 10, 8, 212, 240, ""),
        TemplateItem(kIdSideLabel, ControlKind::Static, 233, 8, 36, 22, "売買",
                     platform::ui::kStyleCenter),
        TemplateItem(kIdSideCombo, ControlKind::ComboBox, 272, 8, 52, 100, ""),
        TemplateItem(kIdSingleView, ControlKind::RadioButton, 330, 8, 80, 22, "個別表示",
                     platform::ui::kStyleGroup),
        TemplateItem(kIdSummaryView, ControlKind::RadioButton, 414, 8, 80, 22, "サマリー表示"),
        TemplateItem(kIdSearch, ControlKind::PushButton, 498, 8, 80, 22, "検索/更新"),
        TemplateItem(kIdExport, ControlKind::PushButton, 582, 8, 86, 22, "エクスポート"),
        TemplateItem(kIdCheckAll, ControlKind::PushButton, 4, 35, 80, 22, "全選択"),
        TemplateItem(kIdUncheckAll, ControlKind::PushButton, 87, 35, 80, 22, "全解除"),
        TemplateItem(kIdMethodLabel, ControlKind::Static, 176, 37, 60, 18, "注文手法",
                     platform::ui::kStyleCenter),
        TemplateItem(kIdMethodCombo, ControlKind::ComboBox, 239, 36, 96, 120, ""),
        TemplateItem(kIdSettle, ControlKind::PushButton, 340, 35, 80, 22, "決済"),
        TemplateItem(kIdSettleAll, ControlKind::PushButton, 424, 35, 80, 22, "全決済"),
        TemplateItem(kIdNetting, ControlKind::PushButton, 508, 35, 80, 22, "建玉整理"),
        TemplateItem(kIdListGrid, ControlKind::Custom, 3, 60, 815, 322, "GRID"),
        TemplateItem(kIdTotalsGrid, ControlKind::Custom, 3, 386, 733, 42, "GRID"),
    };
    return t;
}

// Returns false when the dialog cannot be created or when one of the two grids or three combo
// boxes is missing or of another type, so the fills can use those pointers without testing them.
bool Scr3004Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return static_cast<QWidget*>(label);
    });
    const auto button = [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* b = new CKXButton(p);
        b->SetWindowText(item.text);
        if (item.kind == ControlKind::RadioButton) {
            b->SetRadioStyle(true);
            b->setCheckable(true);
            // Qt lets only one auto-exclusive button of a parent be checked, which ties the two
            // view buttons together without a button group.
            b->setAutoExclusive(true);
        }
        return b;
    };
    factory.setKindCreator(ControlKind::PushButton, button);
    factory.setKindCreator(ControlKind::RadioButton, button);
    // The grids are created by id, as both are of kind Custom, for which no kind creator is set
    // here.
    for (int32_t id : {kIdListGrid, kIdTotalsGrid}) {
        factory.setCreator(
            id, [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    }
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        if (id == kIdListGrid)
            m_pList = dynamic_cast<CKXGrid*>(child);
        else if (id == kIdTotalsGrid)
            m_pTotals = dynamic_cast<CKXGrid*>(child);
        else if (id == kIdCurrencyCombo)
            m_pCurrencyCombo = dynamic_cast<QComboBox*>(child);
        else if (id == kIdSideCombo)
            m_pSideCombo = dynamic_cast<QComboBox*>(child);
        else if (id == kIdMethodCombo)
            m_pMethodCombo = dynamic_cast<QComboBox*>(child);
    }
    if (!m_pList || !m_pTotals || !m_pCurrencyCombo || !m_pSideCombo || !m_pMethodCombo)
        return false;
    // Buttons whose handler takes no argument share this table; the check and view buttons need
    // one and are connected one by one below.
    const std::pair<int32_t, void (Scr3004Form::*)()> clicks[] = {
        {kIdSearch, &Scr3004Form::OnClickSearch},   {kIdExport, &Scr3004Form::OnClickExport},
        {kIdSettle, &Scr3004Form::OnClickSettle},   {kIdSettleAll, &Scr3004Form::OnClickSettleAll},
        {kIdNetting, &Scr3004Form::OnClickNetting},
    };
    for (const auto& [id, handler] : clicks) {
        if (CKXButton* b = Button(id))
            QObject::connect(b, &QAbstractButton::clicked, this,
                             [this, h = handler] { (this->*h)(); });
    }
    QObject::connect(Button(kIdCheckAll), &QAbstractButton::clicked, this,
                     [this] { OnClickCheckAll(true); });
    QObject::connect(Button(kIdUncheckAll), &QAbstractButton::clicked, this,
                     [this] { OnClickCheckAll(false); });
    QObject::connect(Button(kIdSingleView), &QAbstractButton::clicked, this,
                     [this] { OnClickView(true); });
    QObject::connect(Button(kIdSummaryView), &QAbstractButton::clicked, this,
                     [this] { OnClickView(false); });
    return true;
}

QWidget* Scr3004Form::Control(int32_t id) const {
    for (QWidget* child : platform::ui::ChildWindows(const_cast<Scr3004Form*>(this))) {
        if (platform::ui::ControlIdOf(child) == id)
            return child;
    }
    return nullptr;
}

CKXButton* Scr3004Form::Button(int32_t id) const {
    return dynamic_cast<CKXButton*>(Control(id));
}

// --- start-up ------------------------------------------------------------------------------------

void Scr3004Form::OnInitialUpdate() {
    // The steps below set up looks, choices and empty grids only; positions come later, with
    // LoadScreenData or a link event. The single layout applied here is a start value that
    // LoadScreenData replaces by the layout of the saved view.
    CKXFormView::OnInitialUpdate();
    for (int32_t id : {kIdSearch, kIdCheckAll, kIdUncheckAll, kIdSettle, kIdNetting, kIdSingleView,
                       kIdSummaryView, kIdExport, kIdSettleAll}) {
        CKXButton* b = Button(id);
        if (b == nullptr)
            continue;
        const bool threeImages = id == kIdSingleView || id == kIdSummaryView || id == kIdExport;
        if (id == kIdSettleAll)
            b->SetImageFile(109, 110, -1, -1);
        else
            b->SetImageFile(100, 101, threeImages ? 102 : -1, -1);
        if (id == kIdExport)
            b->SetIconImageFile(112);
        b->SetFlatStyle(CKXButton::kNoBorder);
        b->SetTextHotColorIndex(id == kIdSettleAll ? 93 : 23);
    }
    const CColorInfo colors[] = {
        {kIdStrip, 1, -1, 18, 19, 3, 3},          {kIdCurrencyCombo, 0, -1, -1, -1, 10, 8},
        {kIdSideLabel, 1, 29, 18, -1, 233, 8},    {kIdSideCombo, 0, -1, -1, -1, 272, 8},
        {kIdSingleView, 1, 21, -1, -1, 330, 8},   {kIdSummaryView, 1, 21, -1, -1, 414, 8},
        {kIdSearch, 1, 21, -1, -1, 498, 8},       {kIdExport, 1, 21, -1, -1, 582, 8},
        {kIdCheckAll, 1, 21, -1, -1, 4, 35},      {kIdUncheckAll, 1, 21, -1, -1, 87, 35},
        {kIdMethodLabel, 1, 16, 11, -1, 176, 37}, {kIdMethodCombo, 0, -1, -1, -1, 239, 36},
        {kIdSettle, 1, 21, -1, -1, 340, 35},      {kIdSettleAll, 1, 93, -1, -1, 424, 35},
        {kIdNetting, 1, 21, -1, -1, 508, 35},     {kIdListGrid, 1, -1, -1, -1, 3, 60},
        {kIdTotalsGrid, 1, -1, -1, -1, 3, 386},
    };
    CCtrlManager::CBorderInfo layout[2]{};
    layout[0].nCtrlID = kIdListGrid;
    layout[0].left = {1, 0, 1};
    layout[0].top = {1, 0, 2};
    layout[0].right = {1, 0, 3};
    layout[0].bottom = {1, 0, 4};
    layout[1].nCtrlID = kIdTotalsGrid;
    layout[1].left = {1, 0, 1};
    layout[1].top = {1, kIdListGrid, 4};
    layout[1].right = {3, 0, 3};
    layout[1].bottom = {1, 0, 4};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, layout, 2, true);

    InitCodeCombo(this, m_pCurrencyCombo, true, true);
    m_pSideCombo->clear();
    // The order matters: index 1 is buy and index 2 is sell in ReadFilters and in OnLinkDataEvent,
    // and index 0, the empty text, means both sides.
    for (const char* text : {"", kBuyRowText, kSellRowText})
        m_pSideCombo->addItem(QString::fromUtf8(text));
    m_pSideCombo->setCurrentIndex(0);
    SetOrderScreenCombo(m_pMethodCombo, "ORDERSCREEN_2", -1);
    m_pMethodCombo->setCurrentIndex(-1);
    EnableForAutoNetting();
    OnLinkDataEvent(kLinkParentOrderNo);

    m_pList->Initialize(0, false, "");
    m_pTotals->Initialize(1, false, "");
    m_pList->SetExcelUse(true);
    m_pTotals->SetExcelUse(true);
    ApplySinglePositionLayout(*m_pList);
    ApplyPositionTotalsLayout(*m_pTotals);
    // Comes last, so that an event cannot ask for a fill before the grids have their columns.
    SubscribeLinkItem(kLinkPositionInfoReal);
}

void Scr3004Form::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    if (m_pTotals) {
        m_pTotals->ApplyGridTableInfo(true);
        m_pTotals->update();
    }
}

// Only remembers the pair so that OnChangeCurrencyList can select it again; the list's filter
// changes in ReadFilters, at a search or a view switch.
void Scr3004Form::OnSelchangeCodeCombo(const std::string& currencyPair) {
    m_strPendingCurrency = currencyPair;
}

void Scr3004Form::OnChangeCurrencyList() {
    InitCodeCombo(this, m_pCurrencyCombo, true, true);
    if (!m_strPendingCurrency.empty())
        SelCodeCombo(m_pCurrencyCombo, m_strPendingCurrency);
}

// With auto-netting on, positions are not picked by hand, so the check buttons, settle, netting
// and the order method are disabled. Search, export, settle-all and the view buttons are not
// touched.
void Scr3004Form::EnableForAutoNetting() {
    const bool manual = !LoginInfoManager()->IsOrderAutoNetting();
    for (int32_t id : {kIdCheckAll, kIdUncheckAll, kIdSettle, kIdNetting}) {
        if (QWidget* control = Control(id))
            control->setEnabled(manual);
    }
    m_pMethodCombo->setEnabled(manual);
}

void Scr3004Form::OnChangeAutoNetting() {
    EnableForAutoNetting();
    UpdateCheckCells();
    m_pList->update();
}

// The check cells follow the settleable quantity and the auto-netting setting.
void Scr3004Form::UpdateCheckCells() {
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    const uint32_t checkCol = m_bSingleView ? kColCheck : kSumColCheck;
    const uint32_t settleCol = m_bSingleView ? kColSettleable : kSumColSettleable;
    ScopedGridUpdateLock hold(*m_pList);
    const int rows = m_pList->GetBodyRows();
    for (int row = 0; row < rows; ++row) {
        // Every third row is a pair's total and has no check box.
        if (!m_bSingleView && row % 3 == 2)
            continue;
        const std::string settleable = m_pList->GetCellValue(row, settleCol);
        // Unused rows and hidden or empty sides hold "" or "-" here and were given plain cells by
        // the fill.
        if (settleable.empty() || settleable == "-")
            continue;
        if (autoNetting || std::atoi(settleable.c_str()) == 0) {
            m_pList->SetCellControl(row, checkCol, kPlainCell);
            // The tick is removed together with the box, or TickedKeys would still read the cell
            // as "1".
            m_pList->SetCellValue(row, checkCol, "");
        } else {
            m_pList->SetCellControl(row, checkCol, kControlCheckBox);
        }
    }
}

// --- screen data -----------------------------------------------------------------------------

void Scr3004Form::SaveScreenData(const std::string& iniPath, const std::string& section) {
    // CURRENCY and SELLBUY are written empty, as LoadScreenData does not use them; the view and
    // the order method are what is kept.
    const std::vector<platform::IniFile::Entry> entries = {
        {section, "CURRENCY", ""},
        {section, "SELLBUY", ""},
        {section, "ONEBYONE", m_bSingleView ? "1" : "0"},
        {section, "ORDERTECH", std::to_string(m_pMethodCombo->currentIndex())},
    };
    platform::IniFile(iniPath).WriteEntries(entries);
}

bool Scr3004Form::LoadScreenData(const std::string& iniPath, const std::string& section) {
    const platform::IniFile ini(iniPath);
    // The filters are read and not used: every opening starts with all pairs and both sides.
    ini.GetString(section, "CURRENCY", "", kScreenDataBuffer3004);
    ini.GetString(section, "SELLBUY", "", kScreenDataBuffer3004);
    m_strPendingCurrency.clear();
    m_pCurrencyCombo->setCurrentIndex(0);
    m_nSideFilter = 0;
    m_strCurrencyFilter.clear();
    // A missing entry reads as "1", so a first opening shows the single view.
    m_bSingleView =
        std::atoi(ini.GetString(section, "ONEBYONE", "1", kScreenDataBuffer3004).c_str()) != 0;
    const std::string method = ini.GetString(section, "ORDERTECH", "", kScreenDataBuffer3004);
    m_pMethodCombo->setCurrentIndex(method.empty() ? -1 : std::atoi(method.c_str()));
    // setChecked does not emit clicked, so OnClickView does not run and no request is sent from
    // here.
    if (CKXButton* radio = Button(m_bSingleView ? kIdSingleView : kIdSummaryView))
        radio->setChecked(true);
    // Comes before Load, because the fill addresses cells by the column numbers of the chosen
    // view.
    ApplyViewLayout();
    Load();
    return true;
}

// --- filters, views, refreshes -------------------------------------------------------------------

void Scr3004Form::ReadFilters(bool withSide) {
    const int index = m_pCurrencyCombo->currentIndex();
    m_strCurrencyFilter =
        index > 0 ? m_pCurrencyCombo->itemData(index).toString().toStdString() : std::string();
    if (withSide) {
        // Maps the combo index to the side codes of the records: index 1, buy, becomes 3 and index
        // 2, sell, becomes 1. No selection counts as both sides, like index 0.
        static constexpr int32_t kSides[] = {0, 3, 1};
        const int side = m_pSideCombo->currentIndex();
        m_nSideFilter = side >= 0 && side < 3 ? kSides[side] : 0;
    }
}

void Scr3004Form::OnClickSearch() {
    ReadFilters(true);
    PositionManager()->UserRequestPositionInfo(this);
}

// The old rows are cut off from prices first. Once the layout has changed, a tick valued with the
// old view would write into columns that now mean something else. The side filter is not read
// here, as the link event takes it from the combo box before it loads.
void Scr3004Form::OnClickView(bool single) {
    m_bSingleView = single;
    SubscribePrices(false);
    m_valuation.Clear();
    ApplyViewLayout();
    ReadFilters(false);
    PositionManager()->UserRequestPositionInfo(this);
}

void Scr3004Form::ApplyViewLayout() {
    if (m_bSingleView)
        ApplySinglePositionLayout(*m_pList);
    else
        ApplySummaryPositionLayout(*m_pList);
}

void Scr3004Form::OnLinkDataEvent(const std::string& key, void* data) {
    // Only an event whose data names this screen is handled. The pointer is compared as an
    // AsyncReplyHandler, because with several base classes that part of the object can have
    // another address than the form itself.
    if (key != kLinkPositionInfoReal ||
        data != static_cast<void*>(static_cast<kxl::AsyncReplyHandler*>(this)))
        return;
    // The side is read again from the combo box, while the currency filter stays as it was read at
    // the click.
    const int side = m_pSideCombo->currentIndex();
    m_nSideFilter = side == 1 ? 3 : side == 2 ? 1 : 0;
    RaiseWaitState(false);
    Load();
    EndWaitState();
}

void Scr3004Form::OnLinkDataEvent(const std::string& key) {
    if (key == kLinkPositionInfoReal) {
        SubscribePrices(false);
        // Collected before Load, which replaces both the rows and the m_set that the keys are read
        // from. The fill ticks the matching rows again, and the keys are dropped afterwards so
        // that a later search starts without ticks.
        m_arrTickedKeys = TickedKeys();
        Load();
        m_arrTickedKeys.clear();
    } else if (key == kLinkParentOrderNo) {
        GetLinkDataItem(kLinkParentOrderNo, m_strParentOrderNo);
        GetLinkDataItem(kLinkParentOrderDate, m_strParentOrderDate);
        QWidget* frame = GetParentWnd();
        if (!m_strParentOrderNo.empty() && frame != nullptr) {
            std::string title;
            // The title is rebuilt from the menu record and not from the current title, so a
            // second event does not append the number twice.
            if (const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(std::to_string(kScreenNo)))
                title = menu->windowTitle.empty() ? menu->menuText : menu->windowTitle;
            frame->setWindowTitle(
                QString::fromStdString(title + "(親注文番号：" + m_strParentOrderNo + ")"));
        }
    }
}

// Names a position across loads, where its place in the set may change. The version is part of the
// key, so a position whose version has changed comes back without its tick.
std::string Scr3004Form::PositionRowKey(const CPositionData& position) {
    return position.currencyPair + position.cContractId + position.cSubNo + position.version +
           position.executionDateTime;
}

std::vector<std::string> Scr3004Form::TickedKeys() const {
    std::vector<std::string> keys;
    const int rows = m_pList->GetBodyRows();
    for (int row = 0; row < rows; ++row) {
        if (m_bSingleView) {
            if (m_pList->GetCellValue(row, kColCheck) != "1")
                continue;
            const std::string index = m_pList->GetCellValue(row, kColIndex);
            // The number is used only when the cell is not empty, since strtoul turns an empty
            // text into 0, which could be a valid index.
            const std::size_t at = std::strtoul(index.c_str(), nullptr, 10);
            if (!index.empty() && at < m_set.positions.size())
                keys.push_back(PositionRowKey(*m_set.positions[at]));
        } else if (row % 3 != 2 && m_pList->GetCellValue(row, kSumColCheck) == "1") {
            // The summary key is the pair and the side text, such as "USD/JPY買", the form that
            // fillSide looks for.
            keys.push_back(m_pList->GetCellValue(row, kSumColPair) +
                           (row % 3 == 0 ? kBuyRowText : kSellRowText));
        }
    }
    return keys;
}

// --- load and fill -------------------------------------------------------------------------------

void Scr3004Form::Load() {
    // The order is fixed. Subscriptions and valuation go first, as the valuation points to m_set,
    // whose contents are replaced next. The new load number makes an outstanding price reply void
    // before another request is sent. Ticks are subscribed last, and until the price reply has
    // come the valuation ignores them.
    SubscribePrices(false);
    m_valuation.Clear();
    m_set = PositionManager()->GetAllPositionData();
    ++m_nLoad;
    FillPositionGrid();
    if (!m_set.sums.empty())
        RequestLatestPrices();
    SubscribePrices(true);
}

void Scr3004Form::FillPositionGrid() {
    {
        ScopedGridUpdateLock hold(*m_pList);
        ScopedGridUpdateLock holdTotals(*m_pTotals);
        if (m_bSingleView)
            FillSingle();
        else
            FillSummary();
    }
    PositionListValuation::View view;
    view.list = m_pList;
    view.totals = m_pTotals;
    view.single = m_bSingleView;
    view.currencyFilter = m_strCurrencyFilter;
    view.sideFilter = m_nSideFilter;
    // Comes after the fill, since Reset takes the profits just written as the shown ones. The
    // address of m_set is the same from load to load, so it is Clear that keeps the valuation off
    // the records while they are replaced.
    m_valuation.Reset(&m_set, view);
    m_pList->update();
    m_pTotals->update();
}

void Scr3004Form::FillSingle() {
    CKXGrid& grid = *m_pList;
    // Rows are set aside for all positions, before the filters are applied; those left over are
    // made plain below.
    grid.SetDataCount(static_cast<uint32_t>(m_set.positions.size()), false, true);
    grid.RedrawBlockColor();
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    CMasterManager* master = MasterManager();
    int32_t totalQuantity = 0;
    int64_t totalProfit = 0;
    int64_t totalSwap = 0;
    std::string shownPair;
    bool severalPairs = false;
    bool selected = false;
    uint32_t row = 0;
    // i is the place in the set and row the place in the grid; they drift apart as soon as a
    // filter skips a position. With positions 0 and 2 shown, grid rows 0 and 1 hold the indexes 0
    // and 2.
    for (std::size_t i = 0; i < m_set.positions.size(); ++i) {
        const CPositionData& p = *m_set.positions[i];
        if (!m_strCurrencyFilter.empty() && m_strCurrencyFilter != p.currencyPair)
            continue;
        if (m_nSideFilter != 0 && m_nSideFilter != std::atoi(p.buySellType.c_str()))
            continue;
        const bool ticked = std::find(m_arrTickedKeys.begin(), m_arrTickedKeys.end(),
                                      PositionRowKey(p)) != m_arrTickedKeys.end();
        grid.SetCellValue(row, kColCheck, ticked ? "1" : "");
        grid.SetCellValue(row, 1, p.executionDateTime);
        grid.SetCellValue(row, kColPair, p.currencyPair);
        grid.SetCellValue(row, 4, master->GetCodeToStr("売買", p.buySellType));
        grid.SetCellValue(row, 5, std::to_string(p.noSettledAmount));
        grid.SetCellValue(row, kColSettleable, std::to_string(p.possibleOrderAmount));
        // A restored tick is removed again when nothing can be settled or auto-netting is on, so
        // no row is left ticked without a box.
        if (p.possibleOrderAmount == 0 || autoNetting) {
            grid.SetCellControl(row, kColCheck, kPlainCell);
            grid.SetCellValue(row, kColCheck, "");
        } else {
            grid.SetCellControl(row, kColCheck, kControlCheckBox);
        }
        grid.SetCellValue(row, 7, p.executionPrice);
        if (!p.quoteCurrency.empty())
            grid.SetCellValue(row, 12, p.quoteCurrency + "/JPY");
        grid.SetCellValue(row, 9,
                          SettlementCurrencyText(p.quoteCurrency, p.conversionPriceToBaseCurrency));
        grid.SetCellValue(row, 10, std::to_string(p.baseSpotPl));
        grid.SetCellValue(row, 11, std::to_string(p.baseSwapInterest));
        grid.SetCellValue(row, kColCheckFlag, "1");
        grid.SetCellValue(row, kColIndex, std::to_string(i));
        // A shorter key than PositionRowKey, with contract and sub number only, so the selection
        // survives a change of version.
        const std::string key = p.cContractId + ":" + p.cSubNo;
        grid.SetCellValue(row, kColKey, key);
        totalQuantity += p.noSettledAmount;
        totalProfit = AddSaturating(totalProfit, p.baseSpotPl);
        totalSwap = AddSaturating(totalSwap, p.baseSwapInterest);
        // Once set, the flag stays set. An average over several pairs would mix prices of
        // different currencies, so both averages are then "-".
        if (!shownPair.empty() && shownPair != p.currencyPair)
            severalPairs = true;
        shownPair = p.currencyPair;
        if (!m_strSelectedKey.empty() && m_strSelectedKey == key) {
            // Selection rows count the header rows, body rows do not: with one header row, body
            // row 0 is selection row 1.
            grid.SetSelectionRow(static_cast<int>(row) + grid.GetHeaderRows());
            selected = true;
        }
        ++row;
    }
    const int rows = grid.GetBodyRows();
    for (int r = static_cast<int>(row); r < rows; ++r) {
        grid.SetCellControl(r, kColCheck, kPlainCell);
        grid.SetCellValue(r, kColCheck, "");
    }
    // The selected position is gone or filtered out, so the highlight must not stay on whatever
    // row took its place.
    if (!m_strSelectedKey.empty() && !selected)
        grid.core().clearSelection();

    // The average prices follow the buy/sell filter, as the summary view's do.
    std::string buyAverage = "-";
    std::string sellAverage = "-";
    if (!severalPairs && !shownPair.empty()) {
        // The averages come from the pair's summary and not from the rows just written, the same
        // source that FillSummary uses.
        if (const CPositionSumData* sum = m_set.FindSum(shownPair)) {
            const int32_t decimals = PairDecimals(shownPair);
            if (sum->buyAmountPriceSum > 0 && m_nSideFilter != 1)
                buyAverage = GetDispYakujoAVGKIN(shownPair, sum->buyAmountPriceSum, sum->buyAmount,
                                                 decimals);
            if (sum->sellAmountPriceSum > 0 && m_nSideFilter != 3)
                sellAverage = GetDispYakujoAVGKIN(shownPair, sum->sellAmountPriceSum,
                                                  sum->sellAmount, decimals);
        }
    }
    CKXGrid& totals = *m_pTotals;
    totals.SetCellValue(0, 1, std::to_string(totalQuantity));
    totals.SetCellValue(0, 4, buyAverage);
    totals.SetCellValue(1, 4, sellAverage);
    totals.SetCellValue(0, 6, std::to_string(totalProfit));
    totals.SetCellValue(0, 8, std::to_string(totalSwap));
}

void Scr3004Form::FillSummary() {
    CKXGrid& grid = *m_pList;
    grid.SetDataCount(static_cast<uint32_t>(3 * m_set.sums.size()), false, true);
    grid.RedrawBlockColor();
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    const bool showBuys = m_nSideFilter == 0 || m_nSideFilter == 3;
    const bool showSells = m_nSideFilter == 0 || m_nSideFilter == 1;
    int64_t totalQuantity = 0;
    int64_t totalProfit = 0;
    int64_t totalSwap = 0;
    int32_t shownPairs = 0;
    const CPositionSumData* shown = nullptr;
    uint32_t row = 0;
    for (std::size_t i = 0; i < m_set.sums.size(); ++i) {
        const CPositionSumData& sum = *m_set.sums[i];
        if (!m_strCurrencyFilter.empty() && m_strCurrencyFilter != sum.currencyPair)
            continue;
        const int32_t decimals = PairDecimals(sum.currencyPair);
        // The flag and pair cells span the whole block, so the pair is written in the buy row
        // only.
        for (uint32_t col : {0u, 1u})
            grid.SetCoveredCells(row, col, row + 2, col);
        grid.SetCellValue(row, kSumColPair, sum.currencyPair);
        grid.SetCellValue(row, kSumColSide, kBuyRowText);
        grid.SetCellValue(row + 1, kSumColSide, kSellRowText);
        grid.SetCellValue(row + 2, kSumColSide, kTotalRowText);
        grid.SetCellControl(row + 2, kSumColCheck, kPlainCell);
        const std::string currency =
            SettlementCurrencyText(sum.quoteCurrency, sum.conversionPriceToBaseCurrency);
        // Fills one side's row. A side that is filtered out or has a quantity below 1 shows "-" in
        // its amounts, and PositionListValuation relies on the "-" in the average column to leave
        // such a side without a price.
        const auto fillSide = [&](uint32_t r, bool show, const char* sideText, int32_t amount,
                                  int32_t possible, int64_t priceSum, int64_t profit,
                                  int64_t swap) {
            if (show && amount >= 1) {
                const bool ticked = std::find(m_arrTickedKeys.begin(), m_arrTickedKeys.end(),
                                              sum.currencyPair + sideText) != m_arrTickedKeys.end();
                grid.SetCellControl(r, kSumColCheck, kControlCheckBox);
                grid.SetCellValue(r, kSumColCheck, ticked ? "1" : "");
                grid.SetCellValue(r, 4, std::to_string(amount));
                grid.SetCellValue(r, kSumColSettleable, std::to_string(possible));
                if (possible == 0 || autoNetting) {
                    grid.SetCellControl(r, kSumColCheck, kPlainCell);
                    grid.SetCellValue(r, kSumColCheck, "");
                }
                grid.SetCellValue(
                    r, 6, GetDispYakujoAVGKIN(sum.currencyPair, priceSum, amount, decimals));
                grid.SetCellValue(r, 8, currency);
                grid.SetCellValue(r, 9, std::to_string(profit));
                grid.SetCellValue(r, 10, std::to_string(swap));
                grid.SetCellValue(r, 11, "1");
            } else {
                grid.SetCellControl(r, kSumColCheck, kPlainCell);
                grid.SetCellValue(r, kSumColCheck, "");
                // Column 7, the valuation price, is left out because ShowValuationPrice fills it.
                for (uint32_t col : {4u, 5u, 6u, 8u, 9u, 10u})
                    grid.SetCellValue(r, col, "-");
            }
            // Written for hidden sides too: the valuation reads the index from the buy row, even
            // when only sells are shown.
            grid.SetCellValue(r, kSumColIndex, std::to_string(i));
        };
        fillSide(row, showBuys, kBuyRowText, sum.buyAmount, sum.buyPossibleAmount,
                 sum.buyAmountPriceSum, sum.buySpotPl, sum.buySwapInterest);
        fillSide(row + 1, showSells, kSellRowText, sum.sellAmount, sum.sellPossibleAmount,
                 sum.sellAmountPriceSum, sum.sellSpotPl, sum.sellSwapInterest);
        int64_t quantity = sum.totalAmount;
        int64_t profit = sum.totalSpotPl;
        int64_t swap = sum.totalSwapInterest;
        // With a side filter the total row repeats that side: 30 bought and 10 sold show 30 under
        // filter 3. Without one it takes the totals already held in the summary.
        if (m_nSideFilter == 3) {
            quantity = sum.buyAmount;
            profit = sum.buySpotPl;
            swap = sum.buySwapInterest;
        } else if (m_nSideFilter == 1) {
            quantity = sum.sellAmount;
            profit = sum.sellSpotPl;
            swap = sum.sellSwapInterest;
        }
        grid.SetCellValue(row + 2, 4, std::to_string(quantity));
        grid.SetCellValue(row + 2, 9, std::to_string(profit));
        grid.SetCellValue(row + 2, 10, std::to_string(swap));
        totalQuantity += quantity;
        totalProfit = AddSaturating(totalProfit, profit);
        totalSwap = AddSaturating(totalSwap, swap);
        ++shownPairs;
        shown = &sum;
        // Moves on only after a shown pair, so the blocks stay packed and row % 3 tells buy, sell
        // and total rows apart.
        row += 3;
    }
    const int rows = grid.GetBodyRows();
    for (int r = static_cast<int>(row); r < rows; ++r) {
        grid.SetCellControl(r, kSumColCheck, kPlainCell);
        grid.SetCellValue(r, kSumColCheck, "");
    }
    std::string buyAverage = "-";
    std::string sellAverage = "-";
    if (shownPairs == 1 && shown != nullptr) {
        const int32_t decimals = PairDecimals(shown->currencyPair);
        if (shown->buyAmount >= 1 && showBuys)
            buyAverage = GetDispYakujoAVGKIN(shown->currencyPair, shown->buyAmountPriceSum,
                                             shown->buyAmount, decimals);
        if (shown->sellAmount >= 1 && showSells)
            sellAverage = GetDispYakujoAVGKIN(shown->currencyPair, shown->sellAmountPriceSum,
                                              shown->sellAmount, decimals);
    }
    CKXGrid& totals = *m_pTotals;
    totals.SetCellValue(0, 1, std::to_string(totalQuantity));
    totals.SetCellValue(0, 4, buyAverage);
    totals.SetCellValue(1, 4, sellAverage);
    totals.SetCellValue(0, 6, std::to_string(totalProfit));
    totals.SetCellValue(0, 8, std::to_string(totalSwap));
}

// --- check all, selection, double-click ----------------------------------------------------------

void Scr3004Form::OnClickCheckAll(bool check) {
    const char* value = check ? "1" : "0";
    const int rows = m_pList->GetBodyRows();
    ScopedGridUpdateLock hold(*m_pList);
    for (int row = 0; row < rows; ++row) {
        if (m_bSingleView) {
            // atoi gives 0 for "-" and for an empty cell, so rows without a settleable quantity
            // are not ticked.
            if (std::atoi(m_pList->GetCellValue(row, kColSettleable).c_str()) != 0)
                m_pList->SetCellValue(row, kColCheck, value);
        } else if (row % 3 != 2 &&
                   std::atoi(m_pList->GetCellValue(row, kSumColSettleable).c_str()) >= 1) {
            m_pList->SetCellValue(row, kSumColCheck, value);
        }
    }
}

void Scr3004Form::OnGridClickedSelectRowCol(QWidget* grid, int32_t row, int32_t /*col*/) {
    if (grid == m_pList)
        m_strSelectedKey = m_pList->GetCellValue(static_cast<uint32_t>(row), kColKey);
}

void Scr3004Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pList || row < 0)
        return;
    const uint32_t pairCol = m_bSingleView ? kColPair : kSumColPair;
    const std::string pair = m_pList->GetCellValue(static_cast<uint32_t>(row), pairCol);
    if (pair.empty() || static_cast<uint32_t>(col) != pairCol ||
        !LoginInfoManager()->IsCurrencyDblClickOrderScreen())
        return;
    // Must outlive the hand-over, which is given its address. Locals are destroyed in reverse
    // order, so handOver, declared after it, goes first.
    CLinkCurrencyInfo info;
    info.firstText = pair;
    // Withdrawn when the call returns: a screen that did not take the pair finds nothing later.
    ScopedLinkHandOver handOver(*this, kLinkCurrencyInfo3004, &info);
    OpenScreen(std::to_string(LoginInfoManager()->GetCurrencyDblClickOrderScreen()),
               kLinkCurrencyInfo3004);
}

// --- prices --------------------------------------------------------------------------------------

void Scr3004Form::SubscribePrices(bool on) {
    // May be called when nothing is subscribed; the loop and the clears then do nothing. Each pair
    // has two subscriptions, one through the screen and one through the price feed, and both are
    // dropped here.
    if (!on) {
        m_priceTicks.clear();
        for (const std::string& pair : m_subscribedPairs)
            unsubscribe("price", pair);
        m_subscribedPairs.clear();
        return;
    }
    // Keeps a pair from being subscribed twice: with USD/JPY and EUR/USD held, USD/JPY is also the
    // conversion pair of EUR/USD and is added once.
    const auto add = [this](const std::string& pair) {
        if (std::find(m_subscribedPairs.begin(), m_subscribedPairs.end(), pair) !=
            m_subscribedPairs.end())
            return;
        subscribe("price", pair);
        m_subscribedPairs.push_back(pair);
        // The callback holds this, so the entries in m_priceTicks must not outlive the screen.
        m_priceTicks.push_back(PriceFeed().Subscribe(
            pair, PriceTopics::Quotes,
            [this](const PriceTick& tick) { m_valuation.OnPriceTick(tick); }));
    };
    // All held pairs are subscribed whatever the currency filter is; OnPriceTick sorts out those
    // that are not shown.
    for (const auto& sum : m_set.sums)
        add(sum->currencyPair);
    for (const auto& sum : m_set.sums) {
        if (!sum->quoteCurrency.empty())
            add(sum->quoteCurrency + "/JPY");
    }
}

void Scr3004Form::RequestLatestPrices() {
    // Copied into the callback: if load 5 has begun when the reply of load 4 arrives, 4 differs
    // from m_nLoad and the reply is dropped.
    const uint64_t load = m_nLoad;
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> message(
        MakeGetLatestPriceRequest(std::string()).get());
    asyncRequestWith(
        message,
        [this, load](const ReplyOutcome& outcome) {
            // The reply of an earlier load: its load's rows are gone.
            if (load != m_nLoad)
                return;
            if (outcome.IsGood()) {
                std::vector<CPriceInfo> prices;
                ReplyProcessGetLatestPrice(outcome.reply, prices);
                m_valuation.ShowLatestPrices(prices);
                m_pList->update();
                return;
            }
            // After a failure ShowLatestPrices has not run, so the valuation stays not ready and
            // ticks change nothing until a later load gets its prices.
            ReplyFailureScreen screen;
            screen.box = [this](const std::string& text) { ShowMessage(text); };
            screen.timeoutLine = "注文一覧または建玉一覧をご確認ください。";
            HandleReplyFailure(outcome, screen);
        },
        true);
}

void Scr3004Form::RemoveVodavoZeverInfo() {
    SubscribePrices(false);
    UnsubscribeLinkItem(kLinkPositionInfoReal);
    CKXFormView::RemoveVodavoZeverInfo();
}

platform::MessageResult Scr3004Form::WindowProc(platform::Message& message) {
    if (message.message == kGridExcelExport) {
        // The grid's own export command takes the same path as the button, and returning here
        // keeps the message from the base class.
        OnClickExport();
        return 0;
    }
    return CKXFormView::WindowProc(message);
}

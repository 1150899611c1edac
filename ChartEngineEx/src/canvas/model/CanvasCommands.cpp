// The chart window's context menu and chart commands: which menu a right click shows and how it
// is prepared, the off-screen mark list, the trading commands (the window only tells its parent
// what the user asked for), the zoom steps and the colour and line style of the selected object.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMenus.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

using platform::ui::MenuModel;
using platform::ui::Point;

namespace {

// The pointer itself travels in the message and no copy is made here, so the text must stay alive
// for as long as the receiver reads it. The same holds for WText.
platform::LParam Text(const char* text) {
    return reinterpret_cast<platform::LParam>(text);
}
platform::WParam WText(const char* text) {
    return reinterpret_cast<platform::WParam>(text);
}

// The commands that belong to the drawing tools' handler.
bool IsToolCommand(int32_t id) {
    // OnChartCommand takes 32779 before it asks here, so that id reaches OnTrendCommand by way of
    // OnActivePropertySet.
    return id == 32779 || (id >= 32785 && id <= 32812) || id == 32817 || id == 32822 ||
           (id >= 32824 && id <= 32826);
}

}  // namespace

// ------------------------------------------------------------------------------ context menu

void CCanvasBase::OnContextMenu(Point client, Point screen) {
    if (m_nDrawFlag == 0 || m_Properties.m_bSimpleMode) {
        return;
    }
    // The pointer's tips would cover the menu's items and outlive it; they come back with the
    // pointer's next move elsewhere.
    m_bPositionTipShow = 0;
    if (MarkTipVisible()) {
        HideMarkTip();
    }
    HideValueTips();
    // Display style 2 has its own menu and leaves before the hit tests, so the click price and the
    // selected mark keep their earlier values.
    if (m_nDisplayStyle == 2) {
        MenuModel menu = chartmenus::LoadChartMenu(chartmenus::kDisplayStyle2Menu);
        TrackChartMenu(menu, screen);
        return;
    }
    if (m_nContextMenu == 2) {
        return;
    }
    if (m_bCrossCursor != 0) {
        m_bCrossOut = 1;
    }
    // Both are results of the previous right click. The price must not reach a later order
    // command, and ShowOffScreenMarks needs the list empty because it uses the list's positions as
    // rows of its own text list.
    m_strClickPrice.clear();
    m_arrMovePrice.clear();
    CRegionCanvas* main = GetRegion(0);
    if (GetRegionCount() > 0 && main != nullptr) {
        int32_t hit = -1;
        // The test covers the bars on screen, last index included: start 100 with 50 bars gives
        // 100 to 149. The mark found stays selected after the menu closes, and OnActivedel reads
        // it together with m_nModifyPosKind, where -1 means that no mark was hit.
        m_pSelectedPosition = panemarks::CalculateDistanceFromPointToPosition(
            *main, client, m_nStartIndex, m_nStartIndex + m_nDispCnt - 1, m_fXScale, hit, 1);
        m_nModifyPosKind = m_pSelectedPosition != nullptr ? 3 : -1;
        if (CPositionInfo* mark = m_pSelectedPosition; mark != nullptr) {
            MenuModel menu;
            if (mark->IsOrder()) {
                menu = chartmenus::LoadChartMenu(chartmenus::kOrderMarkMenu);
                // An order can be corrected from the menu when its m_strChangeable is exactly "1";
                // any other text greys the item.
                menu.setEnabled(32864, mark->m_pOrderInfo->m_strChangeable == "1");
            } else {
                menu = chartmenus::LoadChartMenu(chartmenus::kPositionMarkMenu);
                // The three settle items need at least one lot in the possible quantity, and they
                // stay disabled while m_bAutoTrader is set.
                const bool settle = mark->GetPossibleQuantity() >= 1 && m_bAutoTrader == 0;
                for (const int32_t id : {32866, 32867, 32868}) {
                    menu.setEnabled(id, settle);
                }
            }
            TrackChartMenu(menu, screen);
            return;
        }
        const int32_t icon = panemarks::PtInExtraPositionIcon(*main, client);
        // Icons 8 to 11 stand for marks outside the visible price range. They open a list of those
        // marks in place of the chart menu, even if that list turns out empty and nothing is
        // shown.
        if (icon >= 8 && icon <= 11) {
            ShowOffScreenMarks(icon, screen);
            return;
        }
    }
    const bool derived = m_bExclusive != 0;
    MenuModel menu = chartmenus::LoadChartMenu(
        derived ? chartmenus::DerivedChartMenu(m_Properties.m_nExChart) : chartmenus::kChartMenu);
    if (m_nContextMenu == 1) {
        // The reduced menu keeps no order item: the market-buy item goes with the others.
        const int32_t removals = derived ? 4 : 25;
        // Each removal moves the next item up to position 1, so the index stays fixed. The derived
        // menu loses items 1 to 4 and keeps item 0; the normal one loses 1 to 25 here and item 0
        // just after, so its old item 26 comes first.
        for (int32_t i = 0; i < removals; ++i) {
            menu.removeAt(1);
        }
        if (!derived) {
            menu.removeAt(0);
        }
    }
    // This check mark is set before the early exit below because the reduced and derived menus
    // show it too.
    if (m_bSearchData != 0) {
        menu.setChecked(2010, true);
    }
    // Everything after this point works on the full chart menu. The fixed positions removed
    // further down would hit the wrong items in a shortened or derived menu.
    if (m_nContextMenu == 1 || derived) {
        TrackChartMenu(menu, screen);
        return;
    }
    menu.setChecked(2011, m_bSearchDataList != 0);
    menu.setChecked(2012, m_bChartToolTip != 0);
    menu.setChecked(32783, m_nDisplayStyle == 0);
    menu.setChecked(32784, m_nDisplayStyle == 1);
    const int32_t minMax = m_Properties.m_nRegionMinMaxOpt;
    menu.setChecked(32781, minMax == 0);
    menu.setChecked(32782, minMax == 1);
    menu.setChecked(32818, minMax == 2);
    menu.setChecked(2014, m_nReverse != 0);
    menu.setChecked(2007, m_bCrossCursor != 0);
    // All twelve order items start disabled, and the block below enables those that suit the
    // click. A click outside the rectangle of pane 0 therefore leaves them all grey.
    for (int32_t id = 32850; id <= 32861; ++id) {
        menu.setEnabled(id, false);
    }
    if (main != nullptr && main->PtInRegionRect(client) != 0) {
        if (m_MainTimeDataCell.GetDataCnt() > 0) {
            m_strClickPrice =
                chartmarks::PriceText(panemarks::ClientYToPrice(*main, client.y), m_Properties);
            const std::string current =
                chartmarks::PriceText(m_Properties.m_CurValue[0], m_Properties);
            // Both prices are compared as formatted text read back into numbers, so two values
            // that print alike count as equal. Below the current price the limit item 32852 and
            // the trigger item 32855 are offered; at or above it, 32853 and 32854.
            const bool below = std::atof(m_strClickPrice.c_str()) < std::atof(current.c_str());
            for (const int32_t id : below ? std::array<int32_t, 2>{32852, 32855}
                                          : std::array<int32_t, 2>{32853, 32854}) {
                if (const platform::ui::MenuItem* item = menu.findCommand(id)) {
                    // The price is appended to the item's own caption, and the same string is what
                    // OnChartCommand later sends, so the user gets the price shown in the menu.
                    menu.setText(id, item->text + " " + m_strClickPrice);
                }
                menu.setEnabled(id, true);
            }
        }
        // These items do not depend on which side of the current price was clicked. They are
        // enabled for any click inside pane 0, also while the chart holds no data.
        for (const int32_t id : {32850, 32851, 32856, 32857, 32858, 32859, 32860, 32861}) {
            menu.setEnabled(id, true);
        }
    }
    menu.setChecked(32862, (m_Properties.m_OrderLineProp.m_nDispOption & 1) != 0);
    menu.setChecked(32863, (m_Properties.m_ContractLineProp.m_nDispOption & 1) != 0);
    // The removals below go by position, and d makes up for item 29 when it has already gone.
    // Counted in the menu as loaded, items 30 to 42 disappear in both cases: ten removals take 31
    // to 40, the next takes 42, and the last two take 30 and 41. Changing the menu resource or the
    // order of these calls shifts what is removed.
    int32_t d = 0;
    if (m_nTrendSaveMode == 0) {
        menu.removeAt(29);
        d = -1;
    }
    for (int32_t i = 0; i < 10; ++i) {
        menu.removeAt(static_cast<std::size_t>(31 + d));
    }
    menu.removeAt(static_cast<std::size_t>(32 + d));
    menu.removeAt(static_cast<std::size_t>(30 + d));
    menu.removeAt(static_cast<std::size_t>(30 + d));
    // These calls find their items by command id, so the removals above do not disturb them.
    menu.setChecked(5200, m_nDispMinMaxOpt != 0);
    menu.setChecked(5202, m_bIndicatorDisp != 0);
    TrackChartMenu(menu, screen);
}

// Lists the marks lying beyond one end of the visible price range, one menu row per mark. The row
// texts and m_arrMovePrice are built side by side, so that the row number in the chosen command id
// also finds the price to move to.
void CCanvasBase::ShowOffScreenMarks(int32_t icon, Point screen) {
    CRegionCanvas* main = GetRegion(0);
    if (main == nullptr) {
        return;
    }
    // Icons 8 and 9 list orders, 10 and 11 positions; the even one of each pair stands for the
    // upper side.
    const int32_t kind = icon <= 9 ? CPositionInfo::kOrder : CPositionInfo::kPosition;
    bool above = icon == 8 || icon == 10;
    // On a reversed chart the upper edge is the low end of the prices, so the side has to be
    // swapped before prices are compared.
    if (m_nReverse != 0) {
        above = !above;
    }
    const int32_t max = main->GetMax();
    const int32_t min = main->GetMin();
    std::vector<std::string> texts;
    for (const auto& m : m_arrChartPosition.items) {
        if (m->m_nKind != kind || (kind == CPositionInfo::kOrder &&
                                   !chartmarks::IsDispalyOrder(*m, m_Properties.m_OrderLineProp))) {
            continue;
        }
        const int32_t price = m->GetPrice();
        // A price equal to the edge counts as visible. With a maximum of 10000, a mark at 10000 is
        // skipped and one at 10001 is listed.
        if (above ? price <= max : price >= min) {
            continue;
        }
        const std::string priceText = chartmarks::PriceText(price, m_Properties);
        // Longer text is cut to 255 bytes plus the terminator by snprintf.
        char text[256];
        if (kind == CPositionInfo::kPosition) {
            std::snprintf(text, sizeof text, "%s %s %d(%d)枚", priceText.c_str(),
                          m->GetBuySellName().c_str(), m->GetQuantity(), m->GetPossibleQuantity());
        } else {
            std::snprintf(text, sizeof text, "%s %s %s %d枚", priceText.c_str(),
                          m->GetBuySellName().c_str(), m->GetNewSettleName().c_str(),
                          m->GetQuantity());
        }
        // The position returned for the price is used for the text as well, which keeps row i of
        // the menu and entry i of the price list together.
        const int32_t at = InsertMovePriceList(price);
        texts.insert(texts.begin() + at, text);
    }
    if (texts.empty()) {
        return;
    }
    MenuModel menu;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        menu.appendCommand(static_cast<int32_t>(37000 + i), texts[i]);
    }
    TrackChartMenu(menu, screen);
}

// ---------------------------------------------------------------------------------- commands

bool CCanvasBase::OnChartCommand(int32_t command) {
    // Row i of the off-screen list has id 37000 + i, so 37002 is the third row.
    if (command >= 37000 && command <= 37100) {
        OnMoveToPositionPrice(static_cast<uint32_t>(command));
        return true;
    }
    // This test must come before IsToolCommand, which also accepts 32779. OnActivePropertySet
    // decides whether the settings belong to the chart or to a drawing tool.
    if (command == 32779) {
        OnActivePropertySet();
        return true;
    }
    if (IsToolCommand(command)) {
        return OnTrendCommand(command) != 0;
    }
    switch (command) {
        case 2005:
            // A click state of 1 applies the style the bar has kept; any other state opens the
            // popup to choose one. Colour works the same way below.
            if (BarButtonClickState(2005) == 1) {
                ChangeActiveObjPropStyle(BarKeptStyle());
            } else {
                OpenLineStylePopup();
            }
            return true;
        case 2006:
            if (BarButtonClickState(2006) == 1) {
                ChangeActiveObjPropColor(BarKeptColour());
            } else {
                OpenColourPopup();
            }
            return true;
        case 2008:
            StartMagnifier();
            return true;
        case 5200:
            m_nDispMinMaxOpt = m_nDispMinMaxOpt == 0 ? 1 : 0;
            PostParent(chartmsg::kUpDownToggled, static_cast<platform::WParam>(m_nDispMinMaxOpt),
                       0);
            return true;
        case 5202:
            m_bIndicatorDisp = m_bIndicatorDisp == 0 ? 1 : 0;
            PostParent(chartmsg::kBackLineToggled, static_cast<platform::WParam>(m_bIndicatorDisp),
                       0);
            return true;
        case 32778:
            SendParent(chartmsg::kMainPropertySet, 0, 0);
            return true;
        case 32781:
        case 32782:
        case 32818: {
            const int32_t option = command == 32781 ? 0 : command == 32782 ? 1 : 2;
            // Choosing the option already in force does nothing, which avoids a needless change of
            // scale.
            if (m_Properties.m_nRegionMinMaxOpt != option) {
                ChangeRegionMinMaxOpt(option, 1);
            }
            return true;
        }
        case 32783:
        case 32784:
            // The switch happens only if the other of styles 0 and 1 is current. Picking the
            // present style changes nothing, and display style 2 matches neither command.
            if (m_nDisplayStyle == (command == 32783 ? 1 : 0)) {
                SetDisplayStyle(m_nDisplayStyle == 0 ? 1 : 0);
                // The style is read again after SetDisplayStyle, so the button shows what that
                // call left in force.
                BarSetButtonState(2003, m_nDisplayStyle);
            }
            return true;
        case 32814:
            OnMagnify();
            return true;
        case 32815:
            OnReduce();
            return true;
        case 32819:
            SendParent(chartmsg::kJipyoPropertySet, 0, 0);
            return true;
        // Reported as handled although nothing is done.
        case 32821:
            return true;
        case 32850:
        case 32851:
            SendParent(chartmsg::kOrderMarket, WText(command == 32850 ? "3" : "1"), 0);
            return true;
        case 32852:
        case 32853:
            // The price is the one stored by the last right click in pane 0; OnContextMenu enables
            // these items only after it has filled that string.
            SendParent(chartmsg::kOrderLimit, WText(command == 32852 ? "3" : "1"),
                       Text(m_strClickPrice.c_str()));
            return true;
        case 32854:
        case 32855:
            SendParent(chartmsg::kOrderTrigger, WText(command == 32854 ? "3" : "1"),
                       Text(m_strClickPrice.c_str()));
            return true;
        case 32856:
        case 32857:
        case 32858:
        case 32859:
        case 32860:
        case 32861: {
            // The table follows the order of the command ids: 32858 has index 2 and opens "2003".
            // A new id must be added in the same place in both.
            static const char* const kScreens[] = {"2001", "2002", "2003", "2004", "2005", "2006"};
            SendParent(chartmsg::kOpenOrderScreen, WText(kScreens[command - 32856]),
                       Text(m_strClickPrice.c_str()));
            return true;
        }
        case 32862:
        case 32863: {
            const bool orders = command == 32862;
            int32_t& word = orders ? m_Properties.m_OrderLineProp.m_nDispOption
                                   : m_Properties.m_ContractLineProp.m_nDispOption;
            // Only bit 0, the display flag, is flipped and the other options survive: 6 becomes 7
            // and then 6 again. Because word is a reference, the property itself changes before
            // the parent receives the whole value.
            word ^= 1;
            SendParent(chartmsg::kLineDisplayChanged, orders ? 1 : 0,
                       static_cast<platform::LParam>(word));
            Invalidate();
            return true;
        }
        case 32864:
            SendParent(chartmsg::kOrderCorrect, 0, 0);
            return true;
        case 32865:
            SendParent(chartmsg::kOrderCancel, 0, 0);
            return true;
        case 32866:
        case 32867:
        case 32868: {
            // These are three of the screens listed above, so the index does not run in step with
            // the screen number: 32867 opens "2003".
            static const char* const kScreens[] = {"2001", "2003", "2005"};
            SendParent(chartmsg::kPositionSettle, WText(kScreens[command - 32866]), Text(""));
            return true;
        }
        default:
            return false;
    }
}

// -------------------------------------------------------------------------------------- zoom

namespace {

// Shared end of both zoom commands. It must run after the start index and bar count are final,
// since the count is recorded here as the basic one.
void AfterZoom(CCanvasBase& canvas) {
    canvas.CalcXScale();
    canvas.SetAutoScale();
    canvas.m_nBasicDispCnt = canvas.m_nDispCnt;
}

}  // namespace

// Zooms in by dropping bars on the left. m_nLastZoomStep lets the opposite command undo a step
// exactly: positive after OnReduce, negative after OnMagnify, 0 once undone. With 400 bars the
// step is 20, so 100 bars from index 300 become 80 from 320, and the next OnReduce restores the
// first range.
void CCanvasBase::OnMagnify() {
    const int32_t total = m_MainTimeDataCell.GetDataCnt();
    int32_t step = 0;
    if (m_nLastZoomStep >= 1) {
        step = m_nLastZoomStep;
        m_nLastZoomStep = 0;
    } else {
        step = std::min(total, kSliderMaxBars) / 20;
        m_nLastZoomStep = -step;
    }
    if (m_nDispCnt <= 1) {
        return;
    }
    // Called while the start index and bar count still describe the old range.
    PutPrivScale();
    // At least one bar stays visible. With 5 bars shown and a step of 20, the step becomes 4 and
    // -4 is remembered, so that OnReduce adds back just what was taken.
    if (m_nDispCnt - step < 1) {
        step = m_nDispCnt - 1;
        m_nLastZoomStep = 1 - m_nDispCnt;
    }
    // Start and count change by the same amount in opposite directions, which keeps the right edge
    // in place.
    m_nStartIndex += step;
    m_nDispCnt -= step;
    AfterZoom(*this);
    SendParent(chartmsg::kViewRangeChanged, static_cast<platform::WParam>(m_nDispCnt),
               reinterpret_cast<platform::LParam>(this));
    SetScroll();
    SetSlider();
    Invalidate();
}

void CCanvasBase::OnReduce() {
    const int32_t total = m_MainTimeDataCell.GetDataCnt();
    int32_t step = 0;
    int32_t limit = 0;
    // A negative value is a zoom-in to undo. Its size is reused and the limit is the full bar
    // count; a fresh step is limited to kSliderMaxBars as well.
    if (m_nLastZoomStep < 0) {
        step = -m_nLastZoomStep;
        m_nLastZoomStep = 0;
        limit = total;
    } else {
        limit = std::min(total, kSliderMaxBars);
        step = limit / 20;
        m_nLastZoomStep = step;
    }
    if (m_nDispCnt >= limit) {
        return;
    }
    PutPrivScale();
    // When a zoom-in is being undone, limit is the full bar count and may exceed kSliderMaxBars,
    // so the ceiling needs its own test.
    if (m_nDispCnt >= kSliderMaxBars) {
        m_nLastZoomStep = 0;
        return;
    }
    if (m_nDispCnt + step > kSliderMaxBars) {
        step = kSliderMaxBars - m_nDispCnt;
        // The shortened step is stored so that the next OnMagnify takes off exactly the bars added
        // here.
        m_nLastZoomStep = step;
    }
    m_nDispCnt += step;
    // After the cut above this happens only when limit is the bar count itself, so the whole
    // series is shown from index 0. With 200 bars, 195 shown and a step of 10, the 205 becomes
    // 200.
    if (m_nDispCnt > limit) {
        m_nDispCnt = limit;
        m_nStartIndex = 0;
    } else {
        // The range grows to the left; it never starts before the oldest bar.
        m_nStartIndex = std::max(m_nStartIndex - step, 0);
    }
    AfterZoom(*this);
    SendParent(chartmsg::kViewRangeChanged, static_cast<platform::WParam>(m_nDispCnt),
               reinterpret_cast<platform::LParam>(this));
    SetScroll();
    SetSlider();
    Invalidate();
}

void CCanvasBase::OnBasicView() {
    if (m_nDrawFlag == 0) {
        return;
    }
    CallOnBasicView();
    // The bar count is read after CallOnBasicView, so the parent learns the range that call has
    // set.
    SendParent(chartmsg::kViewRangeChanged, static_cast<platform::WParam>(m_nDispCnt),
               reinterpret_cast<platform::LParam>(this));
}

// ------------------------------------------------------------------ colour and line style

namespace {

// The selected series' draw object, or null.
CDrawObject* ActiveObject(const CCanvasBase& canvas) {
    // Without an active series the stored pane and object indexes are not used, and the result is
    // null.
    CRegionCanvas* pane =
        canvas.m_bActive != 0 ? canvas.GetRegion(canvas.m_nActiveRegion) : nullptr;
    return pane != nullptr ? pane->GetDrawObject(canvas.m_nActiveDrawObject) : nullptr;
}

// The line of a series that its selected part names: line n below 1000, base line n - 1000 at
// 1000 and above. Each setter answers false for a part that names no line.
bool SetPartColour(DLINEPROPS& lines, int32_t part, COLORREF colour) {
    if (part >= 1000) {
        const int32_t i = part - 1000;
        // The part is at least 1000 here, so i cannot be negative and only the upper bound needs a
        // test.
        if (i >= DBASELINE::kMaxLines) {
            return false;
        }
        lines.m_BaseLine.m_crLine[static_cast<std::size_t>(i)] = colour;
        return true;
    }
    if (part < 0 || part >= DLINEPROPS::kMaxLines) {
        return false;
    }
    lines.m_Line[static_cast<std::size_t>(part)].m_crLine = colour;
    return true;
}

// Splits the part as SetPartColour does, but the style code goes into m_nWidth for a base line and
// m_nThickness for an ordinary line.
bool SetPartStyle(DLINEPROPS& lines, int32_t part, int32_t code) {
    if (part >= 1000) {
        const int32_t i = part - 1000;
        if (i >= DBASELINE::kMaxLines) {
            return false;
        }
        lines.m_BaseLine.m_nWidth[static_cast<std::size_t>(i)] = code;
        return true;
    }
    if (part < 0 || part >= DLINEPROPS::kMaxLines) {
        return false;
    }
    lines.m_Line[static_cast<std::size_t>(part)].m_nThickness = code;
    return true;
}

}  // namespace

void CCanvasBase::InformPropertyChange() {
    // The object is found through the active indexes, so callers must send this before they reset
    // the selection. Nothing is sent if the indexes name no object.
    CRegionCanvas* pane = GetRegion(m_nActiveRegion);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(m_nActiveDrawObject) : nullptr;
    if (object == nullptr) {
        return;
    }
    // A volume-by-price series is named by the index recorded when it was added.
    const int32_t index = object->GetDataKind() == CDataCell::kVolumeByPrice
                              ? m_Properties.m_nChangeKey
                              : m_nActiveDrawObject;
    const platform::WParam id =
        chartmsg::MakeLong(static_cast<uint32_t>(m_nActiveRegion), static_cast<uint32_t>(index));
    // Price, volume and the other plain series travel as their style record; an indicator as
    // its line properties with its parameters, made for the call.
    const int32_t kind = object->GetDataKind();
    if (kind == 0 || kind == 1 || kind == 3) {
        SendParent(chartmsg::kPropertyChanged, id,
                   reinterpret_cast<platform::LParam>(object->GetAllProp()));
        return;
    }
    // The record lives on this stack frame and its address goes into the message. It therefore has
    // to be sent, not posted, and a receiver that wants to keep the data must copy it.
    DJIPYOPROP record;
    if (const CDataCell* cell = object->GetDataCell(); cell != nullptr) {
        record.m_Param = cell->m_Param;
    }
    record.m_LineProps = *object->GetLineProps();
    SendParent(chartmsg::kPropertyChanged, id, reinterpret_cast<platform::LParam>(&record));
}

void CCanvasBase::InformPropertyChange2(const CDrawObject* object) {
    if (object == nullptr) {
        return;
    }
    const int32_t kind = object->GetDataKind();
    // Series of other kinds are passed over in silence. The message names the active pane and
    // index, not the object given, so callers should pass the active object.
    if (kind != 0 && kind != 1 && kind != 3) {
        return;
    }
    SendParent(chartmsg::kMinMaxMarkChanged,
               chartmsg::MakeLong(static_cast<uint32_t>(m_nActiveRegion),
                                  static_cast<uint32_t>(m_nActiveDrawObject)),
               static_cast<platform::LParam>(object->m_nDispMinMaxOpt));
}

void CCanvasBase::InformChartStyleChange(const CDrawObject* object) {
    if (object == nullptr) {
        return;
    }
    SendParent(chartmsg::kChartStyleChanged,
               chartmsg::MakeLong(static_cast<uint32_t>(m_nActiveRegion),
                                  static_cast<uint32_t>(m_nActiveDrawObject)),
               static_cast<platform::LParam>(object->GetChartStyle()));
}

void CCanvasBase::ChangeActiveObjPropColor(COLORREF colour) {
    // A selected drawing tool takes the colour first. In that case the active series stays as it
    // is and no property message goes out from here.
    if (ApplySelectedToolColor(colour) != 0) {
        Invalidate();
        return;
    }
    CDrawObject* object = ActiveObject(*this);
    if (object == nullptr) {
        return;
    }
    DALLPROP& prop = *object->GetAllProp();
    // Each chart style keeps its colour in a different record. Styles other than 0, 2 and 3 change
    // nothing, yet the parent is still informed.
    switch (object->GetChartStyle()) {
        case 0:
            SetPartColour(prop.m_LineProps, object->GetSelectedPart(), colour);
            break;
        case 2:
            prop.m_AmericaProp.m_crBar = colour;
            break;
        case 3:
            prop.m_BarProp.m_crBar = colour;
            break;
        default:
            break;
    }
    InformPropertyChange();
    Invalidate();
}

void CCanvasBase::ChangeActiveObjPropStyle(int32_t row) {
    if (ApplySelectedToolStyle(row) != 0) {
        Invalidate();
        return;
    }
    CDrawObject* object = ActiveObject(*this);
    // Line styles apply to chart style 0 alone; for other styles the call ends without a message
    // or a repaint.
    if (object == nullptr || object->GetChartStyle() != 0) {
        return;
    }
    // The selected line (or base line) takes style code 1 for rows 0-3 and row - 2 for 4-6.
    const int32_t code = row <= 3 ? 1 : row - 2;
    SetPartStyle(*object->GetLineProps(), object->GetSelectedPart(), code);
    InformPropertyChange();
    Invalidate();
}

COLORREF CCanvasBase::GetActiveObjColor() const {
    COLORREF colour = 0;
    if (GetSelectedToolColor(&colour) != 0) {
        return colour;
    }
    CDrawObject* object = ActiveObject(*this);
    if (object == nullptr) {
        return m_crTrend;  // nothing selected: the colour a new tool takes
    }
    // The first line's colour stands for the whole series, whichever part is selected.
    return object->GetAllProp()->m_LineProps.m_Line[0].m_crLine;
}

// ------------------------------------------------------------------ delete and settings

void CCanvasBase::OnActivedel() {
    // Delete acts on one thing at a time: the active series first, then the selected drawing tool,
    // then the selected order mark. A later one is not reached while an earlier one is selected.
    if (m_bActive != 0) {
        CRegionCanvas* pane = GetRegion(m_nActiveRegion);
        CDrawObject* object = pane != nullptr ? pane->GetDrawObject(m_nActiveDrawObject) : nullptr;
        if (object == nullptr) {
            return;
        }
        const int32_t paneId = m_nActiveRegion;
        const int32_t index = m_nActiveDrawObject;
        if (object->GetSelectedPart() >= 1000) {
            // A base line goes alone; the parent hears the series' new look.
            object->RemoveBaseLine();
            InformPropertyChange();
        } else {
            // Kind, cell and period are read now because the object may be gone after the removal.
            // The parent is told before each removal.
            const int32_t kind = object->GetDataKind();
            const CDataCell* cell = object->GetDataCell();
            const auto period =
                static_cast<platform::LParam>(cell != nullptr ? cell->GetMaParam() : 0);
            const auto what = [](int32_t value) { return static_cast<platform::WParam>(value); };
            // In a pane other than the price pane, a series that is not of kind 2 takes its whole
            // pane with it. A kind 2 series there goes alone, and the parent gets its period
            // instead of -1.
            if (paneId != 0 && kind != 2) {
                SendParent(chartmsg::kSeriesDeleted, what(kind), static_cast<platform::LParam>(-1));
                RemoveRegion(paneId);
            } else if (paneId != 0) {
                SendParent(chartmsg::kSeriesDeleted, what(71), period);
                RemoveDrawObject(index, paneId, 1, 1);
            } else if (kind == 0) {
                // Returning here also skips the reset below, so the series stays selected.
                return;  // the price series of the price pane stays
            } else if (kind != 2) {
                SendParent(chartmsg::kSeriesDeleted, what(kind), static_cast<platform::LParam>(-1));
                RemoveDrawObject(index, paneId, 1, 1);
            } else {
                // The title alone separates code 73 from 70. Without a data cell the code is 70
                // and the period 0.
                const bool ema = cell != nullptr && cell->m_strTitle == "EMA";
                SendParent(chartmsg::kSeriesDeleted, what(ema ? 73 : 70), period);
                RemoveDrawObject(index, paneId, 1, 1);
            }
        }
        // The stored indexes may name a different object after a removal, so the selection is
        // cleared before the rescale and repaint.
        InitActiveInfo();
        SetAutoScale();
        Invalidate();
        return;
    }
    if (m_nSelTrend != 0) {
        RemoveTrendObject(m_posSelTrend, m_pSelTrendRegion);
        m_bTrendUnsaved = 1;
        Invalidate();
        return;
    }
    // Only a cancel request goes out and the mark is not removed here. Setting the kind to -1
    // keeps a second delete from sending the request again. Position marks are ignored.
    if (m_nModifyPosKind > 0 && m_pSelectedPosition != nullptr && m_pSelectedPosition->IsOrder()) {
        SendParent(chartmsg::kOrderCancel, 0, 0);
        Invalidate();
        m_nModifyPosKind = -1;
    }
}

void CCanvasBase::OnActivePropertySet() {
    // An active series blocks this command unless m_bExclusive is set.
    if (m_bDialogEnable == 0 || (m_bActive != 0 && m_bExclusive == 0)) {
        return;
    }
    if (m_bExclusive != 0) {
        OnExcluSet();
    } else if (m_nSelTrend != 0) {
        // Calls the tool handler directly; going through OnChartCommand with 32779 would lead
        // straight back to this method.
        OnTrendCommand(32779);
    }
    TakeFocusHideTips();
}

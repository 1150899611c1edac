// The chart screen's named views and technical sets: the drop-down menus of the two save
// buttons, loading a view or a set, and the save dialogs' save, delete and rename commands, each
// followed in the user's file (rewritten through a temporary file). A view also keeps the
// toolbar's choices and the drawing tools of the chart (its trend-list text); its tools are put
// on the chart once the data of the reload are in, because they are placed on bars.

#include <QComboBox>
#include <algorithm>
#include <filesystem>

#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "Scr3002/history/EndDate.h"
#include "Scr3002/settings/ChartSettingsText.h"
#include "Scr3002/views/ToolbarText.h"
#include "Scr3002/views/TrendListText.h"
#include "Scr3002/views/ViewFile.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowOps.h"
#include "views/ChartNameSaveDlg.h"

namespace {

constexpr int32_t kViewMenuBase = 35000;
constexpr int32_t kTecMenuBase = 36000;
constexpr const char* kViewFileName = "ChartViewProperty.dat";
constexpr const char* kTecFileName = "ChartTecProperty.dat";

std::string ReadUserText(const std::string& path) {
    if (path.empty())
        return {};
    return platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes).value_or("");
}

bool WriteUserText(const std::string& path, const std::string& text) {
    return !path.empty() && platform::WriteFileAtomically(path, text).ok();
}

platform::ui::MenuModel NameMenu(int32_t base, const std::vector<std::string>& names,
                                 int32_t selected) {
    platform::ui::MenuModel menu;
    menu.appendCommand(base, "保存");
    menu.appendSeparator();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int32_t id = base + 1 + static_cast<int32_t>(i);
        menu.appendCommand(id, names[i]);
        if (static_cast<int32_t>(i) == selected)
            menu.setChecked(id, true);
    }
    return menu;
}

int32_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int32_t>(at - names.begin());
}

// The name at index, or the empty text for an index outside the list.
std::string NameAt(const std::vector<std::string>& names, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(names.size())
               ? names[static_cast<size_t>(index)]
               : std::string();
}

// Selects the line whose trimmed text is `text`; the first line when none is.
void SelectTrimmedOrFirst(QComboBox* combo, const std::string& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).trimmed().toStdString() == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

}  // namespace

platform::ui::MenuModel Scr3002Form::ChartViewMenu() const {
    return NameMenu(kViewMenuBase, m_arrChartViewName, m_nSelChartView);
}

platform::ui::MenuModel Scr3002Form::ChartTecMenu() const {
    return NameMenu(kTecMenuBase, m_arrChartTecName, m_nSelChartTec);
}

namespace {

// The menu drops from the bottom-left corner of the button.
int32_t DropMenu(const platform::ui::MenuModel& menu, QWidget* button, QWidget* owner) {
    return platform::ui::TrackPopupMenu(
        menu, platform::ui::ClientToScreen(button, {0, button->height()}), owner);
}

}  // namespace

QWidget* Scr3002Form::SaveViewButton() const {
    return m_pSaveView;
}

QWidget* Scr3002Form::SaveTecButton() const {
    return m_pSaveTec;
}

void Scr3002Form::OnBnClickedBtnSaveView() {
    if (const int32_t id = DropMenu(ChartViewMenu(), m_pSaveView, this); id != 0)
        OnChartViewSetup(id);
}

void Scr3002Form::OnBnClickedBtnSaveTec() {
    if (const int32_t id = DropMenu(ChartTecMenu(), m_pSaveTec, this); id != 0)
        OnChartTecSetup(id);
}

void Scr3002Form::OnChartViewSetup(int32_t id) {
    const int32_t index = id - kViewMenuBase - 1;
    if (id == kViewMenuBase)
        ChartViewSetup();
    if (index < 0 || index >= static_cast<int32_t>(m_arrChartViewName.size()))
        return;
    m_nSelChartTec = -1;
    m_nSelChartView = index;
    InitialChartView(m_arrChartViewName[index], UserChartFile(kViewFileName));
}

void Scr3002Form::OnChartTecSetup(int32_t id) {
    const int32_t index = id - kTecMenuBase - 1;
    if (id == kTecMenuBase)
        ChartTecSetup();
    if (index < 0 || index >= static_cast<int32_t>(m_arrChartTecName.size()))
        return;
    m_nSelChartView = -1;
    m_nSelChartTec = index;
    if (InitialChartTec(m_arrChartTecName[index], UserChartFile(kTecFileName)))
        SetChartData(m_nData, true);
}

bool Scr3002Form::InitialChartTec(const std::string& name, const std::string& file) {
    bool loaded = false;
    platform::Result<std::string> text =
        platform::ReadFileLimited(file, platform::kMaxSettingsFileBytes);
    if (!file.empty() && text.ok()) {
        m_strChartTecName = name;
        std::string body;
        if (!name.empty() && scr3002::BlockBody(*text, name, body)) {
            scr3002::InitChartTecProp(body, false, m_settings);
            m_current = scr3002::CurrentOf(m_settings);
            loaded = true;
        }
    }
    m_nSelChartTec = IndexOf(m_arrChartTecName, name);
    m_nSelChartView = -1;
    return loaded;
}

bool Scr3002Form::InitialChartView(const std::string& name, const std::string& file) {
    InitialToolbar(name, file);
    InitialChartTec(name, file);
    ApplyViewOptions();
    // The view's own tools replace those on the chart; they wait for the data of the reload.
    m_wndChart.RemoveAllTrendTools();
    m_strTrendListName = name;
    m_strTrendListFile = file;
    SetChartData(m_nData);
    m_nSelChartView = IndexOf(m_arrChartViewName, name);
    m_nSelChartTec = -1;
    return true;
}

bool Scr3002Form::SaveChartViewProperty(const std::string& name, const std::string& file) {
    std::string text = ReadUserText(file);
    std::string trendList;
    SaveTrendListToString(trendList);
    scr3002::PutBlocks(
        text, name,
        [&](std::string& body) {
            scr3002::SaveChartTecPropertyToString(m_settings, m_current, body);
        },
        &trendList);
    return WriteUserText(file, text);
}

void Scr3002Form::SaveChartViewNameList() {
    const std::string path = UserChartFile(kViewFileName);
    std::string text = ReadUserText(path);
    scr3002::SetNameList(text, "ChartViewName", m_arrChartViewName);
    WriteUserText(path, text);
}

void Scr3002Form::OnChartViewSave(const std::string& name) {
    const bool known = IndexOf(m_arrChartViewName, name) >= 0;
    SaveChartViewProperty(name, UserChartFile(kViewFileName));
    if (!known) {
        m_arrChartViewName.push_back(name);
        SaveChartViewNameList();
    }
}

void Scr3002Form::OnChartViewDelete(const std::string& name) {
    const std::string path = UserChartFile(kViewFileName);
    if (platform::Result<std::string> text =
            platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes);
        text.ok()) {
        scr3002::RemoveBlocks(*text, name, true);
        WriteUserText(path, *text);
    }
    const int32_t at = IndexOf(m_arrChartViewName, name);
    if (at >= 0)
        m_arrChartViewName.erase(m_arrChartViewName.begin() + at);
    m_nSelChartView = -1;
    SaveChartViewNameList();
}

void Scr3002Form::OnChartTecDelete(const std::string& name) {
    const int32_t at = IndexOf(m_arrChartTecName, name);
    if (at >= 0)
        m_arrChartTecName.erase(m_arrChartTecName.begin() + at);
    m_nSelChartTec = -1;
    const std::string path = UserChartFile(kTecFileName);
    if (platform::Result<std::string> text =
            platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes);
        text.ok()) {
        scr3002::SetNameList(*text, "ChartTecName", m_arrChartTecName);
        scr3002::RemoveBlocks(*text, name, false);
        WriteUserText(path, *text);
    }
}

void Scr3002Form::OnChartViewRename(const std::string& oldName, const std::string& newName) {
    const std::string path = UserChartFile(kViewFileName);
    if (platform::Result<std::string> text =
            platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes);
        text.ok()) {
        scr3002::RenameBlocks(*text, "ChartViewName", oldName, newName, true);
        WriteUserText(path, *text);
    }
    std::replace(m_arrChartViewName.begin(), m_arrChartViewName.end(), oldName, newName);
}

void Scr3002Form::OnChartTecRename(const std::string& oldName, const std::string& newName) {
    const std::string path = UserChartFile(kTecFileName);
    if (platform::Result<std::string> text =
            platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes);
        text.ok()) {
        scr3002::RenameBlocks(*text, "ChartTecName", oldName, newName, false);
        WriteUserText(path, *text);
    }
    std::replace(m_arrChartTecName.begin(), m_arrChartTecName.end(), oldName, newName);
}

void Scr3002Form::ChartViewSetup() {
    const std::string current = NameAt(m_arrChartViewName, m_nSelChartView);
    ChartNameSaveDlg dialog(ChartNameSaveDlg::Kind::View, this, m_arrChartViewName, current, this);
    dialog.exec();
    m_arrChartViewName = dialog.Names();
    m_nSelChartView = -1;
    SaveChartViewNameList();
}

void Scr3002Form::ChartTecSetup() {
    const std::string current = NameAt(m_arrChartTecName, m_nSelChartTec);
    ChartNameSaveDlg dialog(ChartNameSaveDlg::Kind::Tec, this, m_arrChartTecName, current, this);
    dialog.exec();
    m_arrChartTecName = dialog.Names();
    m_nSelChartTec = -1;
    SaveChartTecNameList();
}

void Scr3002Form::SaveScreenData(const std::string& iniPath, const std::string& section) {
    std::string text = ReadUserText(iniPath);
    std::string trendList;
    SaveTrendListToString(trendList);
    scr3002::PutBlocks(
        text, section,
        [&](std::string& body) {
            scr3002::SaveChartTecPropertyToString(m_settings, m_current, body);
        },
        &trendList);
    scr3002::SetValue(section, "Screen", section, text);
    WriteUserText(iniPath, text);
}

void Scr3002Form::LoadViewOfScreenData(const std::string& iniPath, const std::string& section) {
    std::error_code error;
    std::string file = iniPath;
    std::string name;
    if (iniPath.empty() || !std::filesystem::exists(iniPath, error)) {
        file = platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, "3002.ini");
        name = "DATA";
    } else {
        scr3002::GetValueString(section, "Screen", ReadUserText(iniPath), name);
    }
    if (!name.empty()) {
        InitialToolbar(name, file);
        InitialChartTec(name, file);
        ApplyViewOptions();
        m_strTrendListName = name;
        m_strTrendListFile = file;
    } else {
        TakeLinkedPair();
    }
    m_nSelChartTec = -1;
}

void Scr3002Form::SaveTrendListToString(std::string& text) {
    CRegionCanvas* price = m_wndChart.GetRegion(0);
    if (price == nullptr)
        return;
    scr3002::ToolbarInfo toolbar;
    toolbar.code = m_strCode;
    toolbar.data = m_strData;
    toolbar.nData = m_nData;
    toolbar.style = m_strStyle;
    toolbar.rate = m_strRate;
    toolbar.endDate = EndDate();
    toolbar.count = m_nDispCnt;
    toolbar.slider = m_wndChart.GetSliderPos();
    text += scr3002::SaveToolbarInfo(toolbar, scr3002::DataKindOf(m_nData), Today());
    text += "\r\n";
    // Only placed tools: the Fibonacci indicator's levels are drawn, never kept.
    for (const CTrend* holder : {static_cast<CTrend*>(price), &m_wndChart.CanvasTrend()}) {
        for (const std::unique_ptr<CTrendInfo>& tool : holder->GetTrendList()) {
            if (tool && tool->kind >= trendkind::kLine && tool->kind <= trendkind::kCrossMarker)
                scr3002::SaveTrend(*tool, text);
        }
    }
}

void Scr3002Form::TakeLinkedPair() {
    if (GetScreenParameter() != "LINK_CURRENCY")
        return;
    // The rate board's item is cleared when it is read: the pair is kept for the later reads of
    // the same opening (the view's toolbar comes after the first one).
    std::string linked;
    if (GetLinkDataItem("LINK_CURRENCY", linked) && !linked.empty())
        m_strLinkedPair = linked.substr(0, 7);
    if (!m_strLinkedPair.empty())
        m_strCode = m_strLinkedPair;
}

bool Scr3002Form::InitialToolbar(const std::string& name, const std::string& file) {
    std::string body;
    if (!scr3002::TrendListBody(ReadUserText(file), name, body)) {
        // Without the view's toolbar choices only the pair is matched against the list.
        TakeLinkedPair();
        if (SelCodeCombo(m_pCode, m_strCode) < 0 && m_pCode->count() > 0) {
            m_pCode->setCurrentIndex(0);
            m_strCode = m_pCode->itemData(0).toString().toStdString();
        }
        return false;
    }
    InitialToolbarText(body);
    return true;
}

void Scr3002Form::InitialToolbarText(std::string_view text) {
    scr3002::ToolbarInfo toolbar;
    toolbar.code = m_strCode;
    toolbar.data = m_strData;
    toolbar.nData = m_nData;
    toolbar.style = m_strStyle;
    toolbar.rate = m_strRate;
    toolbar.endDate = EndDate();
    toolbar.count = m_nDispCnt;
    toolbar.slider = m_wndChart.GetSliderPos();
    scr3002::InitialToolbar(text, Today(), toolbar);
    m_strCode = toolbar.code;
    TakeLinkedPair();
    m_strData = toolbar.data;
    m_nData = toolbar.nData;
    m_strStyle = toolbar.style;
    if (const int32_t style = scr3002::ChartStyleOf(m_strStyle); style >= 0)
        m_nChartStyle = style;
    m_strRate = toolbar.rate;
    m_strEndDate = toolbar.endDate;
    m_nDispCnt = toolbar.count;
    m_wndChart.SetSliderPos(toolbar.slider);
    InitialToolbarCtrl();
}

void Scr3002Form::InitialToolbarCtrl() {
    if (SelCodeCombo(m_pCode, m_strCode) < 0 && m_pCode->count() > 0) {
        m_pCode->setCurrentIndex(0);
        m_strCode = m_pCode->itemData(0).toString().toStdString();
    }
    SelectTrimmedOrFirst(m_pPeriod, m_strData);
    const std::string endDate = m_strEndDate;
    UpdateDateTimeStatus();
    SelectTrimmedOrFirst(m_pRate, m_strRate);
    if (scr3002::PeriodHasEndDate(m_nData))
        SetEndDate(endDate);
    SetCountText(m_nDispCnt);
    SelectTrimmedOrFirst(m_pStyle, m_strStyle);
    ChangeMainTabLabel();
}

bool Scr3002Form::InitialTrendList(const std::string& name, const std::string& file) {
    std::string body;
    if (!scr3002::TrendListBody(ReadUserText(file), name, body))
        return false;
    CRegionCanvas* price = m_wndChart.GetRegion(0);
    if (price == nullptr)
        return true;
    scr3002::TrendListRead read =
        scr3002::ReadTrendList(body, m_wndChart.MainTimeDataCell_GetDataCnt());
    m_nSkippedTrends = read.skipped;
    for (CTrendInfo& tool : read.tools) {
        if (tool.kind == trendkind::kCrossMarker) {
            // A cross marker is bound to a pane of the chart.
            tool.otherPane = m_wndChart.GetRegionAt(tool.otherPaneRegion);
            if (tool.otherPane == nullptr) {
                ++m_nSkippedTrends;
                continue;
            }
        }
        CTrend& holder =
            trendkind::IsCanvasLevelKind(tool.kind) ? m_wndChart.CanvasTrend() : *price;
        holder.AppendTrend(std::make_unique<CTrendInfo>(std::move(tool)));
    }
    return true;
}

void Scr3002Form::LoadPendingTrendList() {
    if (m_strTrendListFile.empty())
        return;
    InitialTrendList(m_strTrendListName, m_strTrendListFile);
    m_strTrendListName.clear();
    m_strTrendListFile.clear();
    m_wndChart.update();
}

// The chart screen's drawing tools over a rebuild: a load that keeps them (another period, style
// or price kind, the inquiry button, the technical settings, a technical set, the feed's return)
// copies the tools of the price pane and of the chart window's own holder before the chart is
// emptied and puts the copies on the new chart once its panes exist. A copy is placed again by
// its points' times on the new bars (its bar indexes are of the old ones) and is not selected.

void Scr3002Form::EmptyChartForLoad() {
    if (!m_bKeepTrend) {
        m_keptTools.clear();
    } else if (CRegionCanvas* price = m_wndChart.GetRegion(0); price != nullptr) {
        m_keptTools.clear();
        for (const CTrend* holder : {static_cast<CTrend*>(price), &m_wndChart.CanvasTrend()}) {
            for (const std::unique_ptr<CTrendInfo>& tool : holder->GetTrendList()) {
                // Only placed tools: the Fibonacci indicator's levels come back with it.
                if (!tool || tool->kind < trendkind::kLine || tool->kind > trendkind::kCrossMarker)
                    continue;
                CTrendInfo copy = *tool;
                copy.indexResolved = 0;
                copy.selected = 0;
                copy.otherPane = nullptr;  // its pane goes with the chart
                m_keptTools.push_back(std::move(copy));
            }
        }
    }
    m_wndChart.RemoveChartAll();
    m_wndChart.RemoveAllTrendTools();
}

void Scr3002Form::PutKeptTools() {
    CRegionCanvas* price = m_wndChart.GetRegion(0);
    if (price == nullptr)
        return;
    for (CTrendInfo& tool : m_keptTools) {
        if (tool.kind == trendkind::kCrossMarker) {
            // A cross marker is bound to a pane of the chart; one whose pane is gone is dropped.
            tool.otherPane = m_wndChart.GetRegion(tool.otherPaneRegion);
            if (tool.otherPane == nullptr)
                continue;
        }
        CTrend& holder =
            trendkind::IsCanvasLevelKind(tool.kind) ? m_wndChart.CanvasTrend() : *price;
        holder.AppendTrend(std::make_unique<CTrendInfo>(std::move(tool)));
    }
    m_keptTools.clear();
}

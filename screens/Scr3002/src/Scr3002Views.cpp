// The chart screen's named views and technical sets: the drop-down menus of the two save
// buttons, loading a view or a set, and the save dialogs' save, delete and rename commands, each
// followed in the user's file (rewritten through a temporary file).

#include <algorithm>
#include <filesystem>

#include "Scr3002/settings/ChartSettingsText.h"
#include "Scr3002/views/ViewFile.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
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

}  // namespace

platform::ui::MenuModel Scr3002Form::ChartViewMenu() const {
    return NameMenu(kViewMenuBase, m_arrChartViewName, m_nSelChartView);
}

platform::ui::MenuModel Scr3002Form::ChartTecMenu() const {
    return NameMenu(kTecMenuBase, m_arrChartTecName, m_nSelChartTec);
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
        SetChartData(m_nData);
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
    InitialChartTec(name, file);
    m_wndChart.SetBackColor(static_cast<COLORREF>(m_current.data.m_nOption[1]));
    m_wndChart.SetCurPriceLineColor(m_settings.curPriceLineShow != 0, m_settings.curPriceLineColor);
    SetChartData(m_nData);
    m_nSelChartView = IndexOf(m_arrChartViewName, name);
    m_nSelChartTec = -1;
    return true;
}

bool Scr3002Form::SaveChartViewProperty(const std::string& name, const std::string& file) {
    std::string text = ReadUserText(file);
    const std::string trendList;  // the toolbar and trend lines of the view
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
    const std::string current = m_nSelChartView >= 0 ? m_arrChartViewName[m_nSelChartView] : "";
    ChartNameSaveDlg dialog(ChartNameSaveDlg::Kind::View, this, m_arrChartViewName, current, this);
    dialog.exec();
    m_arrChartViewName = dialog.Names();
    m_nSelChartView = -1;
    SaveChartViewNameList();
}

void Scr3002Form::ChartTecSetup() {
    const std::string current = m_nSelChartTec >= 0 ? m_arrChartTecName[m_nSelChartTec] : "";
    ChartNameSaveDlg dialog(ChartNameSaveDlg::Kind::Tec, this, m_arrChartTecName, current, this);
    dialog.exec();
    m_arrChartTecName = dialog.Names();
    m_nSelChartTec = -1;
    SaveChartTecNameList();
}

void Scr3002Form::SaveScreenData(const std::string& iniPath, const std::string& section) {
    std::string text = ReadUserText(iniPath);
    const std::string trendList;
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
    if (!name.empty())
        InitialChartTec(name, file);
    m_nSelChartTec = -1;
}

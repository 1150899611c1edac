// The chart screen's technical sets: the reserve copies taken after the start-up load, the name
// lists of the user's set and view files, the save command of a set, and the bookkeeping of a
// series deleted on the chart.

#include <algorithm>
#include <optional>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/login/UserSettingsFiles.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "Scr3002/settings/ChartSettingsText.h"
#include "Scr3002/settings/ShownList.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"

namespace {

constexpr const char* kTecFile = "ChartTecProperty.dat";
constexpr const char* kViewFile = "ChartViewProperty.dat";
constexpr const char* kTecList = "ChartTecName";
constexpr const char* kViewList = "ChartViewName";

// The ":"-joined name list of a user file (section and key both `list`); empty when the file or
// the key is missing.
std::vector<std::string> ReadNameList(const std::string& path, const char* list) {
    std::vector<std::string> names;
    if (path.empty())
        return names;
    platform::Result<std::string> text =
        platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes);
    std::string value;
    if (text.ok() && scr3002::GetValueString(list, list, *text, value))
        GetStringParse(value, ":", names);
    return names;
}

}  // namespace

void Scr3002Form::SetDefaultProp() {
    m_reserve = scr3002::SetDefaultProp(m_settings);
}

std::string Scr3002Form::UserChartFile(const char* fileName) const {
    const std::optional<std::string> folder =
        UserSettingsFiles(platform::GetAppPath(), LoginInfoManager()->GetLoginID()).UserFolder();
    return folder ? platform::JoinPath(*folder, fileName) : std::string();
}

bool Scr3002Form::InitChartTecPropFromFile() {
    scr3002::InitChartTecProp(m_settings);
    platform::Result<std::string> text = platform::ReadFileLimited(
        platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, kTecFile),
        platform::kMaxSettingsFileBytes);
    if (text.ok()) {
        m_strChartTecName = "Default";
        scr3002::InitChartTecProp(*text, true, m_settings);
    }
    // Without the shipped file the built-in defaults are the reserve as well.
    SetDefaultProp();
    m_arrChartTecName = ReadNameList(UserChartFile(kTecFile), kTecList);
    m_arrChartViewName = ReadNameList(UserChartFile(kViewFile), kViewList);
    m_current = scr3002::CurrentOf(m_settings);
    return text.ok();
}

bool Scr3002Form::SaveChartTecProperty(const std::string& name) {
    const std::string user = UserChartFile(kTecFile);
    if (user.empty())
        return false;
    return scr3002::SaveTechnicalSet(
               user, platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, kTecFile),
               name, m_settings, m_current)
        .empty();
}

void Scr3002Form::SaveChartTecNameList() {
    const std::string path = UserChartFile(kTecFile);
    if (path.empty())
        return;
    std::string text =
        platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes).value_or("");
    std::string list;
    for (size_t i = 0; i < m_arrChartTecName.size(); ++i)
        list += (i == 0 ? "" : ":") + m_arrChartTecName[i];
    scr3002::SetValue(kTecList, kTecList, list, text);
    (void)platform::WriteFileAtomically(path, text);
}

void Scr3002Form::OnChartTecSave(const std::string& name) {
    const bool known = std::find(m_arrChartTecName.begin(), m_arrChartTecName.end(), name) !=
                       m_arrChartTecName.end();
    SaveChartTecProperty(name);
    if (!known) {
        m_arrChartTecName.push_back(name);
        SaveChartTecNameList();
    }
}

std::optional<platform::MessageResult> Scr3002Form::OnChartSettingsMessage(
    const platform::Message& message) {
    if (message.message == chartmsg::kSeriesDeleted) {
        scr3002::OnJipyoDeleted(static_cast<int32_t>(message.wParam),
                                static_cast<int32_t>(message.lParam), m_current.shown, m_settings);
        return platform::MessageResult(0);
    }
    return std::nullopt;
}

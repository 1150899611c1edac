// The saved trend-line manager of the chart screen: the chart window's menu command posts
// WM_USER+52, and the form runs the manager on the trend map it keeps while it is open.
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/login/UserSettingsFiles.h"
#include "Scr3002/trend/TrendKey.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"

void Scr3002Form::OnTrendHandle() {
    const std::string key = scr3002::ChartTrendKey(m_strCode, m_nData);
    if (!key.empty()) {
        m_wndChart.SetKeyString(key);
    }
    const std::optional<std::string> userFolder =
        UserSettingsFiles(platform::GetAppPath(), LoginInfoManager()->GetLoginID()).UserFolder();
    m_wndChart.SetTrendDlg(&m_trendMap, userFolder.value_or(platform::GetAppPath()));
}

std::optional<platform::MessageResult> Scr3002Form::OnChartTrendMessage(
    const platform::Message& message) {
    if (message.message != chartmsg::kTrendHandle) {
        return std::nullopt;
    }
    OnTrendHandle();
    return platform::MessageResult(0);
}

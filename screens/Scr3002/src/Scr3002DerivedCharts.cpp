// The chart screen's derived charts (styles 1005 to 1012 of the style list): after each build
// the chart window replaces its panes by the derived chart made from the price series (and the
// volume series for 1005 and 1006) with the style's settings record; any other style returns
// the chart to its panes. The derived chart's own settings dialog (its menu's settings command)
// hands the edited record back, and the next build keeps it.

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "Scr3002/views/ToolbarText.h"
#include "Scr3002Form.h"

DALLPROPNPARAM* Scr3002Form::DerivedRecord(int32_t style) {
    // The settings' four records belong to 1005, 1007, 1008 and 1006; the other derived charts
    // start from the price series' look.
    switch (style) {
        case 1005:
            return &m_current.derived[0];
        case 1007:
            return &m_current.derived[1];
        case 1008:
            return &m_current.derived[2];
        case 1006:
            return &m_current.derived[3];
        default:
            break;
    }
    if (!scr3002::IsDerivedChartStyle(style))
        return nullptr;
    std::optional<DALLPROPNPARAM>& record = m_otherDerived[static_cast<std::size_t>(style - 1009)];
    if (!record)
        record = scr3002::OtherDerivedRecord(style, m_current);
    return &*record;
}

int32_t Scr3002Form::ChangeExChart() {
    if (!scr3002::IsDerivedChartStyle(m_nChartStyle))
        return m_wndChart.ChangeExChart(-1, nullptr, -1, -1);
    return m_wndChart.ChangeExChart(m_nChartStyle, DerivedRecord(m_nChartStyle), -1, -1);
}

std::optional<platform::MessageResult> Scr3002Form::OnDerivedChartMessage(
    const platform::Message& message) {
    if (message.message != chartmsg::kExcluPropertySet)
        return std::nullopt;
    const auto* edited = reinterpret_cast<const DALLPROPNPARAM*>(message.lParam);
    if (DALLPROPNPARAM* record = DerivedRecord(static_cast<int32_t>(message.wParam));
        record != nullptr && edited != nullptr)
        *record = *edited;
    return platform::MessageResult(0);
}

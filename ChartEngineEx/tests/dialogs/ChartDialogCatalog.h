#pragma once
// The chart's plain dialogs (made and run on their own, not as pages of a sheet), each with the
// name its pictures are saved under. The chart engine's picture test and the chart screen's
// layout test walk this one list, so a dialog added here is checked by both.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChartEngineEx/dialogs/DerivedChartDialogs.h"
#include "ChartEngineEx/dialogs/TrendPages.h"
#include "ChartEngineEx/dialogs/VolumeDialogs.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/TemplateDialog.h"

namespace charttest {

struct NamedChartDialog {
    std::string name;
    std::unique_ptr<platform::ui::TemplateDialog> dialog;
};

inline std::vector<NamedChartDialog> PlainChartDialogs() {
    std::vector<NamedChartDialog> dialogs;
    const auto add = [&](const char* name, std::unique_ptr<platform::ui::TemplateDialog> dialog) {
        dialogs.push_back({name, std::move(dialog)});
    };
    add("volume_colour", std::make_unique<chartpages::DVolumeColorSet>());
    add("volume", std::make_unique<chartpages::DVolumeDlg>());
    add("index_option", std::make_unique<chartpages::DIndexOption>());
    add("volume_by_price", std::make_unique<chartpages::DMeamulSet>());
    add("point_figure", std::make_unique<chartpages::DPFSet>());
    add("reverse_clock", std::make_unique<chartpages::DRevclkSet>());
    add("zigzag", std::make_unique<chartpages::DZigZagSet>());
    add("kagi", std::make_unique<chartpages::DKakiSwingSet>());
    add("renko", std::make_unique<chartpages::DRenkoSet>());
    add("three_line", std::make_unique<chartpages::DSamsun>());
    add("text_input", std::make_unique<chartpages::DTextInputDLG>());
    return dialogs;
}

// An indicator's settings as the pages show them: named parameters and lines, two base lines.
inline DJIPYOPROP SampleIndicator(int32_t params, int32_t lines) {
    DJIPYOPROP record;
    record.m_Param.m_nCount = params;
    const char* names[] = {"短期", "中期", "長期", "シグナル", "期間5"};
    for (int32_t i = 0; i < 5; ++i) {
        record.m_Param.m_strName[i] = names[i];
        record.m_LineProps.m_Line[i].m_strName = names[i];
    }
    record.m_LineProps.m_nLineCnt = lines;
    record.m_LineProps.m_BaseLine.m_nCount = 2;
    record.m_LineProps.m_BaseLine.m_fValue = {70, 30, 0, 0};
    record.m_LineProps.m_BaseLine.m_strName = {"買われ過ぎ", "売られ過ぎ", "", ""};
    return record;
}

}  // namespace charttest

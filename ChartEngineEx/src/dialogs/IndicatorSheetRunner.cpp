// The "指標設定" sheet of an indicator series behind the chart dialogs' door: the parameter page
// and the line-style page over copies of the series' record, written back only after OK.

#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "ChartEngineEx/seams/DialogKitChartDialogs.h"
#include "ChartEngineEx/seams/SeriesPages.h"
#include "platform/ui/Dialog.h"

namespace chartpages {

namespace indicator_sheet_detail {

int32_t RunIndicatorSheet(DJipyoSheet& members) {
    DJipyoGeneral general;
    general.m_nJipyoKind = members.m_General.m_nDataKind;
    general.m_nOscFlag = members.m_General.m_bOscFlag;
    general.m_JipyoProp = members.m_General.m_JipyoProp;
    general.SetMinJipyoParam(general.m_nJipyoKind == jipyo_kind::kVolumeByPrice ? 5 : 1);
    DJipyoGeneralAtt attribute;
    attribute.m_nJipyoKind = members.m_Attribute.m_nDataKind;
    attribute.m_nOscFlag = members.m_Attribute.m_bOscFlag;
    attribute.m_JipyoProp = members.m_Attribute.m_JipyoProp;

    platform::ui::PropertySheet sheet(members.m_strTitle);
    sheet.addPage(general);
    sheet.addPage(attribute);
    if (sheet.runModal() != platform::ui::kIdOkButton)
        return chartdialogs::kIdCancel;
    members.m_General.m_JipyoProp = general.m_JipyoProp;
    members.m_Attribute.m_JipyoProp = attribute.m_JipyoProp;
    return chartdialogs::kIdOk;
}

const bool kIndicatorSheetRegistered = [] {
    DialogKitChartDialogs::Instance().Register<DJipyoSheet>(chartdialogs::kJipyoGeneral,
                                                            RunIndicatorSheet);
    return true;
}();

}  // namespace indicator_sheet_detail

}  // namespace chartpages

// The series' settings sheets behind the chart dialogs' door, each over copies of the series'
// records written back only after OK: the "指標設定" sheet of an indicator (parameter and
// line-style pages) and the style page of a price series.

#include "ChartEngineEx/dialogs/DDrawObjectPropPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "ChartEngineEx/dialogs/IndicatorPanePages.h"
#include "ChartEngineEx/dialogs/VolumeDialogs.h"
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

int32_t RunSeriesStyle(::DDrawObjectProp& members) {
    DDrawObjectProp page(members.m_strTitle);
    page.m_nChartStyle = members.m_nChartStyle;
    page.m_AllProp = members.m_AllProp;
    // The record's assignment leaves its trailing ints (background, price line): copy them too.
    page.m_AllProp.m_nReserved = members.m_AllProp.m_nReserved;
    platform::ui::PropertySheet sheet("指標設定");
    sheet.addPage(page);
    if (sheet.runModal() != platform::ui::kIdOkButton)
        return chartdialogs::kIdCancel;
    members.m_nChartStyle = page.m_nChartStyle;
    members.m_AllProp = page.m_AllProp;
    members.m_AllProp.m_nReserved = page.m_AllProp.m_nReserved;
    return chartdialogs::kIdOk;
}

// The oscillator line page alone in a sheet, titled with the series' line 0 name; lines 0 to 2
// are the rising, falling and unchanged colours.
int32_t RunOscLine(::DOscLineDlg& members) {
    DOscLineDlg page(members.m_strTitle);
    page.m_crUp = members.m_crLine[0];
    page.m_crDown = members.m_crLine[1];
    page.m_crFlat = members.m_crLine[2];
    page.m_nThick = members.m_nThickness;
    page.m_n3DEffect = members.m_nEffect;
    platform::ui::PropertySheet sheet("指標設定");
    sheet.addPage(page);
    if (sheet.runModal() != platform::ui::kIdOkButton)
        return chartdialogs::kIdCancel;
    members.m_crLine = {page.m_crUp, page.m_crDown, page.m_crFlat};
    members.m_nThickness = page.m_nThick;
    members.m_nEffect = page.m_n3DEffect;
    return chartdialogs::kIdOk;
}

int32_t RunVolumeColour(::DVolumeColorSet& members) {
    DVolumeColorSet dialog;
    dialog.m_AllProp = members.m_AllProp;
    if (dialog.runModal() != platform::ui::kIdOkButton)
        return chartdialogs::kIdCancel;
    members.m_AllProp = dialog.m_AllProp;
    return chartdialogs::kIdOk;
}

const bool kIndicatorSheetRegistered = [] {
    DialogKitChartDialogs::Instance().Register<::DVolumeColorSet>(chartdialogs::kVolumeColorSet,
                                                                  RunVolumeColour);
    DialogKitChartDialogs::Instance().Register<::DOscLineDlg>(chartdialogs::kOscLineDlg,
                                                              RunOscLine);
    DialogKitChartDialogs::Instance().Register<DJipyoSheet>(chartdialogs::kJipyoGeneral,
                                                            RunIndicatorSheet);
    DialogKitChartDialogs::Instance().Register<::DDrawObjectProp>(chartdialogs::kDrawObjectProp,
                                                                  RunSeriesStyle);
    return true;
}();

}  // namespace indicator_sheet_detail

}  // namespace chartpages

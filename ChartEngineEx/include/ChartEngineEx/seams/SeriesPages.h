#pragma once
// The members of the series object's settings pages, as they go through the chart dialogs' door
// (ChartDialogs.h): the general style page, the oscillator line page, the volume colour dialog
// and the indicator sheet with its general and attribute pages. A caller fills one, runs it by
// its id and reads it back only on kIdOk.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <string>

#include "ChartEngineEx/records/StyleRecords.h"

#pragma GCC visibility push(default)

// The "一般設定" page of a price series (dialog kDrawObjectProp): its chart style id, its style
// record and whether the log choice is offered.
struct DDrawObjectProp {
    std::string m_strTitle = "一般設定";
    int32_t m_nChartStyle = 0;
    DALLPROP m_AllProp;
    int32_t m_bLogInDlg = 0;
};

// The oscillator line page (dialog kOscLineDlg), titled with line 0's name: the colours of
// lines 0 to 2 and the thickness and effect of line 0.
struct DOscLineDlg {
    std::string m_strTitle;
    std::array<COLORREF, 3> m_crLine{};
    int32_t m_nThickness = 1;
    int32_t m_nEffect = 0;
};

// The volume colour dialog (dialog kVolumeColorSet) on a copy of the series' style record.
struct DVolumeColorSet {
    DALLPROP m_AllProp;
};

// The indicator sheet's two pages; each is given the data kind, the oscillator flag and the
// indicator's parameters with its line set.
struct DJipyoGeneral {
    int32_t m_nDataKind = 0;
    int32_t m_bOscFlag = 0;
    DJIPYOPROP m_JipyoProp;
};

struct DJipyoGeneralAtt {
    int32_t m_nDataKind = 0;
    int32_t m_bOscFlag = 0;
    DJIPYOPROP m_JipyoProp;
};

// The "指標設定" sheet of an indicator (dialog kJipyoGeneral): both pages, run as one.
struct DJipyoSheet {
    std::string m_strTitle = "指標設定";
    DJipyoGeneral m_General;
    DJipyoGeneralAtt m_Attribute;
};

#pragma GCC visibility pop

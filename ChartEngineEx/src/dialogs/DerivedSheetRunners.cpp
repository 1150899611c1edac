// The derived charts' settings dialogs behind the chart dialogs' door: each runs over copies of
// the chart's values and writes them back only after OK.

#include "ChartEngineEx/dialogs/DerivedChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "ChartEngineEx/seams/DialogKitChartDialogs.h"
#include "platform/ui/Dialog.h"

namespace chartpages {

namespace derived_sheet_detail {

// Dialogs over a parameter record and a style record.
template <class Dialog, class Members>
int32_t RunParamDialog(Members& members, Dialog& dialog) {
    // Both records are assigned in place after construction, so references that a dialog's
    // constructor took into m_AllProp stay valid, and onInitDialog finds the chart's values.
    dialog.m_Param = members.m_Param;
    dialog.m_AllProp = members.m_AllProp;
    // Any result but OK returns before the copy back, so the chart's records stay untouched.
    if (dialog.runModal() != platform::ui::kIdOkButton)
        return chartdialogs::kIdCancel;
    members.m_Param = dialog.m_Param;
    members.m_AllProp = dialog.m_AllProp;
    return chartdialogs::kIdOk;
}

// The name with a leading :: is the global type that holds the chart's values; the plain name is
// the dialog in chartpages.
int32_t RunKakiSwing(::DKakiSwingSet& members) {
    DKakiSwingSet dialog;
    // Set before the dialog runs because onInitDialog uses it to disable the down colour. It is
    // input only and is not copied back.
    dialog.m_bSwing = members.m_bSwing;
    return RunParamDialog(members, dialog);
}

int32_t RunZigZag(::DZigZagSet& members) {
    DZigZagSet dialog;
    return RunParamDialog(members, dialog);
}

int32_t RunRenko(::DRenkoSet& members) {
    DRenkoSet dialog;
    return RunParamDialog(members, dialog);
}

int32_t RunSamsun(::DSamsun& members) {
    DSamsun dialog;
    return RunParamDialog(members, dialog);
}

// Copies field by field because the two numbers lie outside m_Param, which RunParamDialog works
// on.
int32_t RunPf(::DPFSet& members) {
    DPFSet dialog;
    dialog.m_nChangeCnt = members.m_nChangeCnt;
    dialog.m_nUnit = members.m_nUnit;
    dialog.m_AllProp = members.m_AllProp;
    if (dialog.runModal() != platform::ui::kIdOkButton)
        return chartdialogs::kIdCancel;
    members.m_nChangeCnt = dialog.m_nChangeCnt;
    members.m_nUnit = dialog.m_nUnit;
    members.m_AllProp = dialog.m_AllProp;
    return chartdialogs::kIdOk;
}

int32_t RunMeamul(::DMeamulSet& members) {
    DMeamulSet dialog;
    return RunParamDialog(members, dialog);
}

int32_t RunRevclk(::DRevclkSet& members) {
    DRevclkSet dialog;
    dialog.m_nMaCnt = members.m_nMaCnt;
    if (dialog.runModal() != platform::ui::kIdOkButton)
        return chartdialogs::kIdCancel;
    members.m_nMaCnt = dialog.m_nMaCnt;
    return chartdialogs::kIdOk;
}

// Initialising this constant runs the lambda during static initialisation, and that is what
// registers the runners; the bool itself carries no information. Each call must pair an id with
// the global type that its runner takes.
const bool kDerivedDialogsRegistered = [] {
    auto& dialogs = DialogKitChartDialogs::Instance();
    dialogs.Register<::DKakiSwingSet>(chartdialogs::kKakiSwingSet, RunKakiSwing);
    dialogs.Register<::DZigZagSet>(chartdialogs::kZigZagSet, RunZigZag);
    dialogs.Register<::DRenkoSet>(chartdialogs::kRenkoSet, RunRenko);
    dialogs.Register<::DSamsun>(chartdialogs::kSamsun, RunSamsun);
    dialogs.Register<::DPFSet>(chartdialogs::kPfSet, RunPf);
    dialogs.Register<::DRevclkSet>(chartdialogs::kRevclkSet, RunRevclk);
    dialogs.Register<::DMeamulSet>(chartdialogs::kMeamulSet, RunMeamul);
    return true;
}();

}  // namespace derived_sheet_detail

}  // namespace chartpages

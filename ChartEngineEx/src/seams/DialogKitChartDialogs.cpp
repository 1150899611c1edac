#include "ChartEngineEx/seams/DialogKitChartDialogs.h"

DialogKitChartDialogs& DialogKitChartDialogs::Instance() {
    static DialogKitChartDialogs dialogs;
    return dialogs;
}

int32_t DialogKitChartDialogs::Run(const ChartDialogRun& run) {
    auto found = runners_.find(run.dialogId);
    if (found == runners_.end() || found->second.membersType != run.membersType ||
        run.members == nullptr) {
        return chartdialogs::kIdCancel;
    }
    return found->second.run(run.members);
}

namespace {

// Loading the library makes its Qt dialogs the ones the engine runs.
const bool kDialogKitDialogsRegistered = [] {
    SetDefaultChartDialogs(&DialogKitChartDialogs::Instance());
    return true;
}();

}  // namespace

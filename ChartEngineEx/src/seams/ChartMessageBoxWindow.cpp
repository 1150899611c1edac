// Loading the library puts the program's message box behind the chart message box.
#include "ChartEngineEx/seams/ChartMessageBox.h"
#include "platform/ui/MessageBox.h"

namespace {

const bool kChartMessageBoxRegistered = [] {
    SetChartMessageBox([](const std::string& text, int32_t style) {
        return platform::ui::ShowMessageBox(nullptr, text, "", style);
    });
    return true;
}();

}  // namespace

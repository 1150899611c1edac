/*
 * Gives FXREFRESH a body that arms the open window's refresh timer for 500 ms and returns the cell
 * text at once, so the calculation never waits for the refresh.
 */
#include "app/RefreshFunction.h"

#include <chrono>

#include "RSSZentiq/core/ReplyHandling.h"
#include "app/FunctionTable.h"
#include "app/ProgramChannel.h"

namespace rss {

void SetRefreshBody(CVOSRSSApp& app, ProgramChannel& program) {
    app.setFunctionBody("FXREFRESH", [&program](const platform::sheet::CallContext&) {
        if (program.window().IsOpen()) {
            program.window().SetTimer(kRefreshTimer, std::chrono::milliseconds(500));
        }
        return platform::sheet::CellValue::Text(CallText("FXREFRESH"));
    });
}

}  // namespace rss

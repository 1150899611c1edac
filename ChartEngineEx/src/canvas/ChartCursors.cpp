/*
 * Turns a cursor resource id into a picture cursor from the program's Image/chart folder, and
 * gives the plain arrow for an id outside the accepted ones or a picture that does not load.
 */
#include "ChartEngineEx/canvas/ChartCursors.h"

#include "platform/core/AppPath.h"
#include "platform/ui/Cursors.h"

QCursor ChartCursor(int32_t resourceId) {
    switch (resourceId) {
        case chartcursors::kHand:
        case chartcursors::kSplit:
        case chartcursors::kResizeHorizontal:
        case chartcursors::kMove:
        case chartcursors::kBlank:
            break;
        default:
            return QCursor(Qt::ArrowCursor);
    }
    const std::string path =
        platform::GetAppPath() + "/Image/chart/cursor" + std::to_string(resourceId) + ".png";
    if (std::optional<QCursor> cursor = platform::ui::LoadPictureCursor(path)) {
        return *cursor;
    }
    return QCursor(Qt::ArrowCursor);
}

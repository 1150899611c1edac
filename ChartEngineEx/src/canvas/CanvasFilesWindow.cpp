// The chart window's side of its files: an exported workbook opens with the desktop's program.
#include "ChartEngineEx/canvas/CCanvas.h"
#include "KXCommonLib/workbook/WorkbookOpener.h"

void CCanvas::OpenExportedFile(const std::string& path) {
    OpenWorkbook(path);
}

#pragma once
// Where and when a list screen's export is written: the install folder, the logged-in user and
// the master data's server time (the sheet's date and the file's stamp), for
// ExportGridToWorkbook (KXGridEx/export/GridExport.h). UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include "KXGridEx/export/GridExport.h"

#pragma GCC visibility push(default)

GridExportTarget CurrentListExportTarget();

#pragma GCC visibility pop

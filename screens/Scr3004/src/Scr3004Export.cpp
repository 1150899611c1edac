// The open-position list's export of its list grid to a workbook (the "エクスポート" button and
// the grid's "Excelへエクスポート"): title "建玉一覧"; the single view's columns (the date-time,
// then the pair to the swap; the hidden conversion pair is left out as the list hides it), or
// the summary view's 9 (the pair to the swap); the picture and check-box columns and the
// trailing hidden ones are left out. Amounts, prices and profits are numbers.

#include "KXBizManager/lists/ListExportTarget.h"
#include "KXGridEx/export/GridExport.h"
#include "Scr3004Form.h"

GridExportSpec Scr3004Form::ExportSpec(bool singleView) {
    GridExportSpec spec;
    spec.title = "建玉一覧";
    if (singleView) {
        spec.columns = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        spec.numeric = {5, 6, 7, 8, 10, 11};
        spec.centred = {1, 3, 4, 9};
    } else {
        spec.columns = {1, 3, 4, 5, 6, 7, 8, 9, 10};
        spec.numeric = {4, 5, 6, 7, 9, 10};
        spec.centred = {1, 3, 8};
    }
    spec.text = {1};
    return spec;
}

void Scr3004Form::OnClickExport() {
    ExportGridToWorkbook(GetParentWnd(), *m_pList, ExportSpec(m_bSingleView),
                         CurrentListExportTarget());
}

/*
 * Opens a workbook file through an opener the program may set, or with the desktop's own handler
 * while none is set.
 */
#include "KXCommonLib/workbook/WorkbookOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {

WorkbookOpener& CurrentOpener() {
    static WorkbookOpener opener;
    return opener;
}

}  // namespace

void SetWorkbookOpener(WorkbookOpener opener) {
    CurrentOpener() = std::move(opener);
}

bool OpenWorkbook(const std::string& path) {
    const WorkbookOpener& opener = CurrentOpener();
    // Setting an empty opener brings the desktop handler back.
    if (opener) {
        return opener(path);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

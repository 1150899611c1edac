#include "relogin/OpenDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

bool IsAnyDialogVisible() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && qobject_cast<QDialog*>(window) != nullptr)
            return true;
    }
    return false;
}

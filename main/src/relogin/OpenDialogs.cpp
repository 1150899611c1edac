#include "relogin/OpenDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

bool IsAnyDialogVisible(const std::function<bool(const QDialog*)>& ignore) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const auto* dialog = qobject_cast<const QDialog*>(window);
        if (dialog && dialog->isVisible() && !(ignore && ignore(dialog)))
            return true;
    }
    return false;
}

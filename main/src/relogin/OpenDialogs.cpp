#include "relogin/OpenDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

bool IsAnyDialogVisible(const std::function<bool(const QDialog*)>& ignore) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const auto* dialog = qobject_cast<const QDialog*>(window);
        // A modeless window (the order-message pop-up) closes with the frame; only a modal one
        // waits for the user.
        if (dialog && dialog->isVisible() && dialog->isModal() && !(ignore && ignore(dialog)))
            return true;
    }
    return false;
}

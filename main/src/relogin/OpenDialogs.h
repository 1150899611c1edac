#pragma once
// Whether the program still shows a dialog the user has to close.

#include <functional>

class QDialog;

// True when a modal top-level dialog of the program (a modal dialog, a message box) is visible,
// other than those ignore answers true for. Modeless dialogs do not count.
bool IsAnyDialogVisible(const std::function<bool(const QDialog*)>& ignore = {});

#pragma once
// The modal alert that the error display shows, as an interface: the Qt dialog lives in the
// separate widgets library (CKXMsgDlg.h), tests put a fake in its place, and the agent library
// itself needs no GUI toolkit.

#include <functional>
#include <memory>
#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

class QWidget;

namespace kxl {

class ErrorAlertDialog {
public:
    virtual ~ErrorAlertDialog() = default;
    // Shows the message with an OK button and returns when the user closes the alert or `end`
    // is called. Runs a nested event loop on the UI thread.
    virtual void runModal(const std::string& message) = 0;
    // Ends a running `runModal` as if OK had been pressed; nothing when none runs.
    virtual void end() = 0;
};

// Makes one alert for an owner window (null: the application's main window, or none).
using ErrorAlertDialogFactory = std::function<std::unique_ptr<ErrorAlertDialog>(QWidget* owner)>;

}  // namespace kxl

#pragma GCC visibility pop

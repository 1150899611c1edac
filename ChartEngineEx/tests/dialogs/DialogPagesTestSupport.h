#pragma once
// What the settings page tests share: a page run in a property sheet through the scripted modal
// runner, shown with the event loop running, and typing and clicks as a person gives them.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TemplateDialog.h"

namespace pages_test {

// Selects the whole field and types the text over it (an empty text clears the field).
inline void TypeOver(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    kxtest::KeyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        kxtest::KeyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text)
        kxtest::KeyClick(edit, c.unicode(), Qt::NoModifier, QString(c));
}

inline void Click(QWidget* widget) {
    kxtest::MouseClick(widget, widget->rect().center());
}

// Clicks a check box on its box (a wide box takes clicks on its box and caption only).
inline void ClickBox(QWidget* box) {
    kxtest::MouseClick(box, QPoint(6, box->height() / 2));
}

// Runs the sheet modally through a scripted runner: the step sees the sheet shown with its first
// page open, then OK (or Cancel) is pressed as a click. Returns the sheet's answer.
inline int32_t RunSheet(platform::ui::PropertySheet& sheet,
                        const std::function<void(platform::ui::PropertySheet&)>& step,
                        bool ok = true) {
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    runner.then([&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        step(sheet);
        Click(ok ? sheet.okButton() : sheet.cancelButton());
        return dialog.result();
    });
    return sheet.runModal();
}

inline QWidget* ControlOf(platform::ui::PropertyPage& page, int32_t id) {
    return static_cast<platform::ui::TemplateDialog*>(page.window())->control(id);
}

}  // namespace pages_test

#pragma once
// Dialogs built from templates (DialogTemplate.h) and run modally (Dialog.h).
//
// A TemplateDialog creates one control per template item through a ControlFactory: a creator
// registered for the item's id wins, then one registered for its kind, then the plain Qt control
// of the kind. So a screen puts its own control class in place of the plain one for an id (an
// owner-drawn button for id 1, a grid for a Custom item) and the rest comes from the table.
// Every control carries its id (WindowOps.h ControlIdOf) and sits at the item's pixel rectangle.
// UI thread only.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"

namespace platform::ui {

using ControlCreator = std::function<QWidget*(QWidget* parent, const DialogItem& item)>;

class ControlFactory {
public:
    void setCreator(int32_t id, ControlCreator creator) { byId_[id] = std::move(creator); }
    void setKindCreator(ControlKind kind, ControlCreator creator) {
        byKind_[kind] = std::move(creator);
    }
    // The control for an item, made by the creator that applies (see above), owned by parent.
    QWidget* create(QWidget* parent, const DialogItem& item) const;

private:
    std::map<int32_t, ControlCreator> byId_;
    std::map<ControlKind, ControlCreator> byKind_;
};

// The plain Qt control of an item's kind, with its text, style flags and the template's font:
// Static QLabel, PushButton QPushButton, RadioButton QRadioButton, CheckBox QCheckBox, Edit
// QLineEdit (QPlainTextEdit when multi-line), ComboBox QComboBox, GroupBox QGroupBox, Custom an
// empty QWidget named after its class. Geometry and id are set by the dialog.
QWidget* CreatePlainControl(QWidget* parent, const DialogItem& item);

class TemplateDialog : public QDialog {
public:
    TemplateDialog(DialogTemplate dialogTemplate, QWidget* parent,
                   const ControlFactory& factory = {});

    const DialogTemplate& dialogTemplate() const { return template_; }
    // The control made for the id; null when the template has none.
    QWidget* control(int32_t id) const;

    // Runs the dialog modally through the current runner; returns the end code.
    int32_t runModal();
    // Ends the dialog with the code: a running modal loop returns it.
    void endDialog(int32_t code);
    int32_t endCode() const { return endCode_; }
    // Escape and the close button: ends with Cancel.
    void reject() override;

protected:
    // Called by runModal before the dialog is shown, after the controls exist.
    virtual void onInitDialog() {}
    // A push button was clicked. Base: OK and Cancel end the dialog with their id.
    virtual void onCommand(int32_t id);

private:
    DialogTemplate template_;
    int32_t endCode_ = 0;
};

// Combo boxes keep their closed height on screen; the dropped-down height of the template item
// sets how many items the list shows. The dropped-down height in pixels (0 when none was given):
int32_t DroppedHeightOf(const QWidget* combo);
// Gives a combo box (a QComboBox; other widgets are left alone) the dropped-down height: its
// list shows as many items as fit below the closed box. Its closed height stays as it is.
void SetDroppedHeight(QWidget* combo, int32_t height);

}  // namespace platform::ui

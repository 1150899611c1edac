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
#include <utility>
#include <vector>

#include "platform/ui/DataExchange.h"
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
    // The control made for the id; null when the template has none. Looked up in the dialog's
    // table of its own controls by id (see controlIds_); the children are walked only for an id
    // the table does not have.
    QWidget* control(int32_t id) const;

    // Runs the dialog modally through the current runner; returns the end code. The controls
    // show the members (exchange ToControls) after onInitDialog.
    int32_t runModal();
    // Runs the dialog's exchange in the direction; false when it failed (its message was shown
    // and the focus put in the field).
    bool updateData(ExchangeDirection direction);
    // Ends the dialog with the code: a running modal loop returns it.
    void endDialog(int32_t code);
    int32_t endCode() const { return endCode_; }
    // Escape and the close button: ends with Cancel (on a child page: onCommand with Cancel).
    void reject() override;

    // Makes the dialog a frameless child page of parent (a property page, a pane): it shows
    // inside parent and is never ended; Enter and Escape pressed in it reach its own onCommand
    // (with the id of its visible default push button or OK, and with Cancel) instead of the
    // parent's, and endDialog only keeps the code.
    void makeChildPage(QWidget* parent);
    bool isChildPage() const { return childPage_; }

protected:
    // Called by runModal before the dialog is shown, after the controls exist.
    virtual void onInitDialog() {}
    // The dialog's data exchange (DataExchange.h); returns dx.ok(). Base: nothing to exchange.
    virtual bool exchange(DataExchange& dx) { return dx.ok(); }
    // A push button was clicked. Base: OK reads the controls (exchange FromControls) and ends
    // the dialog only when that succeeded; Cancel ends it.
    virtual void onCommand(int32_t id);
    void keyPressEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    friend void SetControlId(QWidget* widget, int32_t id);
    // SetControlId gave one of the dialog's own controls the id.
    void noteControlId(QWidget* control, int32_t id);

    DialogTemplate template_;
    // The dialog's own controls that carry an id, in the order they were given it (the first of
    // two with one id answers, as the walk over the children would): SetControlId enters a
    // control, and a control that is deleted or moves to another parent leaves.
    std::vector<std::pair<int32_t, QWidget*>> controlIds_;
    int32_t endCode_ = 0;
    bool childPage_ = false;
};

// Combo boxes keep their closed height on screen; the dropped-down height of the template item
// sets how many items the list shows. The dropped-down height in pixels (0 when none was given):
int32_t DroppedHeightOf(const QWidget* combo);
// Gives a combo box (a QComboBox; other widgets are left alone) the dropped-down height: its
// list shows as many items as fit below the closed box. Its closed height stays as it is.
void SetDroppedHeight(QWidget* combo, int32_t height);

}  // namespace platform::ui

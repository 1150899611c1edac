/*
 * Moves values between a dialog's controls and the caller's variables, with the same sequence of
 * binding calls serving both directions. A binding looks up its control by id, checks the widget
 * type, and then fills the control or reads it, depending on saving(). The first failure is kept
 * and turns the bindings after it into no-ops, because controlFor() then returns null. The caller
 * runs its bindings and asks result() at the end.
 */
#include "platform/ui/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "QtText.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/ExchangeText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

DataExchange::DataExchange(QWidget& dialog, ExchangeDirection direction)
    : dialog_(dialog),
      templateDialog_(dynamic_cast<const TemplateDialog*>(&dialog)),
      direction_(direction) {}

Result<void> DataExchange::result() const {
    if (failure_)
        return *failure_;
    return {};
}

// Gives null both for an unknown id and after an earlier failure; in the second case the first
// error is left as it was. The kind is used just for the message.
QWidget* DataExchange::controlFor(int32_t id, const char* kind) {
    if (!ok())
        return nullptr;
    QWidget* control = nullptr;
    if (templateDialog_) {
        control = templateDialog_->control(id);
    } else {
        // The id table is built at the first lookup and then reused, so children added or
        // renumbered during the exchange are not seen.
        if (!controlsRead_) {
            controlsRead_ = true;
            // The first control with an id wins, as ChildWindowById finds it.
            for (QWidget* child : ChildWindows(&dialog_))
                controls_.emplace(ControlIdOf(child), child);
        }
        const auto found = controls_.find(id);
        control = found == controls_.end() ? nullptr : found->second;
    }
    if (!control) {
        failure_ =
            Error{"no control " + std::to_string(id) + " for a " + kind + " binding", ENOENT};
        return nullptr;
    }
    return control;
}

// Null means that the control is missing or has another type, and failure_ is set either way, so
// callers simply return. Subclasses of T are accepted.
template <typename T>
T* DataExchange::typed(int32_t id, const char* kind) {
    QWidget* control = controlFor(id, kind);
    if (!control)
        return nullptr;
    T* typedControl = dynamic_cast<T*>(control);
    if (!typedControl) {
        failure_ =
            Error{"control " + std::to_string(id) + " is a " + control->metaObject()->className() +
                      ", not the " + kind + " its binding needs",
                  EINVAL};
    }
    return typedControl;
}

// An empty message still records a failure but shows no box. Focus is set after the box has
// closed, so it ends up in the field, and the selected text is replaced by the user's next typing.
void DataExchange::fail(QWidget* field, std::string message) {
    if (!ok())
        return;
    failure_ = Error{message, EINVAL};
    failedField_ = field;
    if (!message.empty())
        ShowMessageBox(&dialog_, message, "", kMessageBoxOk | kMessageBoxIconExclamation);
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

void DataExchange::integer(int32_t id, int32_t& value) {
    auto* edit = typed<QLineEdit>(id, "edit");
    if (!edit)
        return;
    if (!saving()) {
        edit->setText(Q(FormatExchangeInteger(value)));
        return;
    }
    // Text that does not parse leaves value unchanged. Bindings that ran earlier in the same save
    // have already written their variables, and these are not rolled back.
    const Result<int32_t> read = ParseExchangeInteger(edit->text().toStdString());
    if (!read)
        return fail(edit, read.error().message);
    value = *read;
}

void DataExchange::real(int32_t id, double& value) {
    auto* edit = typed<QLineEdit>(id, "edit");
    if (!edit)
        return;
    if (!saving()) {
        edit->setText(Q(FormatExchangeReal(value)));
        return;
    }
    const Result<double> read = ParseExchangeReal(edit->text().toStdString());
    if (!read)
        return fail(edit, read.error().message);
    value = *read;
}

void DataExchange::text(int32_t id, std::string& value) {
    auto* edit = typed<QLineEdit>(id, "edit");
    if (!edit)
        return;
    if (saving())
        value = edit->text().toStdString();
    else
        edit->setText(Q(value));
}

void DataExchange::check(int32_t id, int32_t& state) {
    auto* box = typed<QCheckBox>(id, "check box");
    if (!box)
        return;
    if (saving()) {
        // The states are 0 for unchecked, 1 for checked and 2 for partly checked. In the other
        // direction a value outside these unchecks the box.
        state = box->checkState() == Qt::Checked            ? 1
                : box->checkState() == Qt::PartiallyChecked ? 2
                                                            : 0;
        return;
    }
    if (state == 2)
        box->setTristate(true);
    box->setCheckState(state == 1   ? Qt::Checked
                       : state == 2 ? Qt::PartiallyChecked
                                    : Qt::Unchecked);
}

// The index counts from firstId, not from the start of the button group. In a group A, B, C, D
// with firstId naming B, a checked C is saved as 1, and a checked A as -1 because it lies before
// the first button.
void DataExchange::radio(int32_t firstId, int32_t& index) {
    auto* first = typed<QRadioButton>(firstId, "radio button");
    if (!first)
        return;
    // The group: the first button and those after it in its button group, in template order.
    QList<QAbstractButton*> buttons{first};
    if (QButtonGroup* group = first->group()) {
        const QList<QAbstractButton*> all = group->buttons();
        buttons = all.mid(std::max<qsizetype>(0, all.indexOf(first)));
    }
    if (saving()) {
        index = -1;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked()) {
                index = static_cast<int32_t>(i);
                break;
            }
        }
        return;
    }
    // Unchecking the checked button of an exclusive group needs the group's exclusivity off.
    QButtonGroup* group = first->group();
    const bool exclusive = group && group->exclusive();
    if (group)
        group->setExclusive(false);
    // An index of -1, or one past the last button, matches none and clears them all. The group's
    // former exclusivity is put back afterwards.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == index);
    if (group)
        group->setExclusive(exclusive);
}

void DataExchange::comboIndex(int32_t id, int32_t& index) {
    auto* combo = typed<QComboBox>(id, "combo box");
    if (!combo)
        return;
    // -1 stands for no selection in both directions. An index that does not fit the list is shown
    // as none: 5 in a combo box with three entries selects -1.
    if (saving())
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void DataExchange::colour(int32_t id, ColorRef& value) {
    auto* button = typed<ColorButton>(id, "colour button");
    if (!button)
        return;
    if (saving())
        value = button->color();
    else
        button->setColor(value);
}

// Accepts a control of any type and leaves both directions to the binding. If the binding returns
// false, the failure is recorded without a message box and the control gets the focus; an error
// already recorded during the call is kept.
void DataExchange::custom(int32_t id, const CustomBinding& binding) {
    QWidget* control = controlFor(id, "custom");
    if (!control)
        return;
    if (!binding(*control, direction_) && ok())
        fail(control, "");
}

}  // namespace platform::ui

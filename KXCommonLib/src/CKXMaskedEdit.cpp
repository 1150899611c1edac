/*
 * Connects a QLineEdit to a MaskedEditModel, which decides what may be entered. With a mask on,
 * keys, pastes and cuts go to the model together with the current selection, and Show copies the
 * resulting value and caret back into the widget. Without a mask, QLineEdit makes the edit first
 * and ValidateWhole then offers the whole text to the model, showing the model's value again when
 * it is refused. A refused edit beeps.
 */
#include "KXCommonLib/CKXMaskedEdit.h"

#include <QKeyEvent>

#include "platform/ui/Clipboard.h"
#include "platform/ui/Keys.h"

using Sel = MaskedEditModel::Selection;
using Move = MaskedEditModel::Move;

CKXMaskedEdit::CKXMaskedEdit(QWidget* parent) : QLineEdit(parent) {
    // The standard menu's cut, paste and delete act on QLineEdit directly and would bypass the
    // model.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void CKXMaskedEdit::EnableMask(std::string_view mask, std::string_view inputTemplate, char fill,
                               std::optional<std::string_view> validChars) {
    // The cast keeps a fill byte above 0x7F positive where char is signed: 0xA0 arrives as 160,
    // not -96.
    model_.EnableMask(mask, inputTemplate, static_cast<unsigned char>(fill), validChars);
    Show({0, 0});
}

void CKXMaskedEdit::DisableMask() {
    model_.DisableMask();
}

void CKXMaskedEdit::SetValidChars(std::optional<std::string_view> validChars) {
    model_.SetValidChars(validChars);
}

bool CKXMaskedEdit::SetWindowText(std::string_view utf8) {
    // A refused text leaves the widget's text and caret as they were.
    if (!model_.SetText(utf8))
        return false;
    Show({0, 0});
    return true;
}

std::string CKXMaskedEdit::GetWindowText() const {
    // setText emits its signals before Show has finished; a slot that asks for the text at that
    // moment gets the widget's, at other times the model answers.
    return busy_ ? text().toStdString() : model_.GetText();
}

// The selection as a half-open character range: "345" selected from position 2 gives {2, 5}.
// Without a selection both ends are the cursor position.
Sel CKXMaskedEdit::CurrentSelection() const {
    if (hasSelectedText()) {
        const int32_t start = selectionStart();
        return {start, start + static_cast<int32_t>(selectedText().size())};
    }
    return {cursorPosition(), cursorPosition()};
}

void CKXMaskedEdit::Show(const Sel& sel) {
    busy_ = true;
    // setText drops the selection and moves the cursor to the end, so the caret or selection is
    // set after it.
    setText(QString::fromStdString(model_.GetValue()));
    if (sel.start == sel.end)
        setCursorPosition(sel.start);
    else
        setSelection(sel.start, sel.end - sel.start);
    busy_ = false;
}

// Runs after QLineEdit has already changed its text, so the caller passes the selection it took
// before the edit; on refusal the caret returns there.
void CKXMaskedEdit::ValidateWhole(const Sel& before) {
    busy_ = true;
    const bool ok = model_.SetText(text().toStdString());
    busy_ = false;
    if (!ok) {
        platform::ui::Beep();
        Show(before);
    }
}

void CKXMaskedEdit::PasteText() {
    const Sel sel = CurrentSelection();
    const std::string clip = platform::ui::GetClipboardText();
    if (model_.HasMask()) {
        const MaskedEditModel::Outcome o = model_.Paste(clip, sel);
        if (!o.accepted)
            platform::ui::Beep();
        Show(o.accepted ? o.selection : sel);
        return;
    }
    QLineEdit::paste();
    ValidateWhole(sel);
}

void CKXMaskedEdit::CutText() {
    const Sel sel = CurrentSelection();
    if (model_.HasMask()) {
        std::string cut;
        const MaskedEditModel::Outcome o = model_.Cut(sel, &cut);
        if (!o.accepted) {
            platform::ui::Beep();
            return;
        }
        // Reached only when the model accepted the cut, so a refused one leaves the clipboard
        // untouched.
        platform::ui::SetClipboardText(cut);
        Show(o.selection);
        return;
    }
    QLineEdit::cut();
    ValidateWhole(sel);
}

void CKXMaskedEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
    // Paste and cut keys are caught before QLineEdit sees them, so both key pairs take the model's
    // path.
    if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) {
        PasteText();
        return;
    }
    if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) {
        CutText();
        return;
    }
    const Sel sel = CurrentSelection();
    const QString typed = event->text();
    const bool printable = !ctrl && !typed.isEmpty() && typed.at(0).isPrint();
    if (!model_.HasMask()) {
        if (printable) {
            const char32_t c = typed.toUcs4().value(0);
            // First of two checks: the character is tested against the text before the edit, and
            // ValidateWhole tests the whole text after it.
            if (!model_.CheckChar(c, sel.start, text().toStdString())) {
                platform::ui::Beep();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
        if (printable || key == Qt::Key_Backspace || key == Qt::Key_Delete)
            ValidateWhole(sel);
        return;
    }
    MaskedEditModel::Outcome o{true, sel};
    if (printable) {
        o = model_.TypeChar(typed.toUcs4().value(0), sel);
    } else if (key == Qt::Key_Backspace) {
        o = model_.Backspace(sel);
    } else if (key == Qt::Key_Delete) {
        o = model_.Delete(sel);
    } else if (key == Qt::Key_Home) {
        o = model_.Navigate(Move::Home, sel);
    } else if (key == Qt::Key_End) {
        o = model_.Navigate(Move::End, sel);
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const bool left = key == Qt::Key_Left;
        // Shift is tested before Ctrl, so Ctrl+Shift+Left extends the selection by ExtendLeft and
        // does not jump a group.
        const Move move = shift  ? (left ? Move::ExtendLeft : Move::ExtendRight)
                          : ctrl ? (left ? Move::PreviousGroup : Move::NextGroup)
                                 : (left ? Move::Left : Move::Right);
        o = model_.Navigate(move, sel);
    } else if (key == Qt::Key_Insert) {
        // Plain Insert does nothing under a mask; Shift+Insert has already been taken as a paste.
        return;
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!o.accepted)
        platform::ui::Beep();
    Show(o.selection);
}

void CKXMaskedEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // QLineEdit selects everything when focus comes by Tab, so the model's selection is applied
    // after the base class.
    Show(model_.FocusSelection());
}

void CKXMaskedEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (model_.HasMask())
        Show(model_.ClickSelection(CurrentSelection()));
}

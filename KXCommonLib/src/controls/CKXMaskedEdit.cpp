#include "KXCommonLib/controls/CKXMaskedEdit.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <utility>

#include "platform/ui/Clipboard.h"
#include "platform/ui/Keys.h"

using Sel = MaskedEditModel::Selection;
using Move = MaskedEditModel::Move;

CKXMaskedEdit::CKXMaskedEdit(QWidget* parent) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    // The line edit reports its own edits (typing, paste, undo, insert) as edited before it
    // reports the change; a change without that report came from setText.
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

void CKXMaskedEdit::EnableMask(std::string_view mask, std::string_view inputTemplate, char fill,
                               std::optional<std::string_view> validChars) {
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
    if (!model_.SetText(utf8))
        return false;
    Show({0, 0});
    return true;
}

std::string CKXMaskedEdit::GetWindowText() const {
    return busy_ ? text().toStdString() : model_.GetText();
}

Sel CKXMaskedEdit::CurrentSelection() const {
    if (hasSelectedText()) {
        const int32_t start = selectionStart();
        return {start, start + static_cast<int32_t>(selectedText().size())};
    }
    return {cursorPosition(), cursorPosition()};
}

bool CKXMaskedEdit::InSync() const {
    return text() == QString::fromStdString(model_.GetValue());
}

void CKXMaskedEdit::Show(const Sel& sel) {
    busy_ = true;
    setText(QString::fromStdString(model_.GetValue()));
    if (sel.start == sel.end)
        setCursorPosition(sel.start);
    else
        setSelection(sel.start, sel.end - sel.start);
    busy_ = false;
}

void CKXMaskedEdit::ValidateWhole(const Sel& before) {
    if (model_.SetFullText(text().toStdString())) {
        // With a mask a shorter text is filled up to the template: show what the value became.
        if (!InSync())
            Show(CurrentSelection());
        return;
    }
    platform::ui::Beep();
    Show(before);
}

void CKXMaskedEdit::EditThenValidate(const std::function<void()>& edit, const Sel& before) {
    busy_ = true;
    edit();
    busy_ = false;
    if (!InSync())
        ValidateWhole(before);
}

void CKXMaskedEdit::OnTextChanged() {
    const bool edited = std::exchange(edited_, false);
    if (busy_ || eventDepth_ > 0)
        return;  // the control's own edit, or the end of the event checks it
    const Sel sel = CurrentSelection();
    if (edited) {
        // A program edited through the line edit (insert, undo, paste): checked like a typed
        // change.
        ValidateWhole(sel);
        return;
    }
    // A program set the text with setText: the set-text rules decide, as for SetWindowText;
    // a refused text is put back at once.
    model_.SetText(text().toStdString());
    if (!InSync())
        Show(sel);
}

bool CKXMaskedEdit::event(QEvent* event) {
    const Sel before = CurrentSelection();
    const QPointer<CKXMaskedEdit> alive(this);
    ++eventDepth_;
    const bool handled = QLineEdit::event(event);
    if (!alive)
        return handled;  // deleted by its own event
    --eventDepth_;
    // Whatever the line edit did by itself during the event (undo, redo, input-method text,
    // other editing keys) is validated like a typed change.
    if (eventDepth_ == 0 && !busy_ && !InSync())
        ValidateWhole(before);
    return handled;
}

void CKXMaskedEdit::PasteAt(const std::string& pasted, const Sel& at, const Sel& restore) {
    if (model_.HasMask()) {
        const MaskedEditModel::Outcome o = model_.Paste(pasted, at);
        if (!o.accepted)
            platform::ui::Beep();
        Show(o.accepted ? o.selection : restore);
        return;
    }
    EditThenValidate(
        [&] {
            if (at.start == at.end)
                setCursorPosition(at.start);
            else
                setSelection(at.start, at.end - at.start);
            insert(QString::fromStdString(pasted));
        },
        restore);
}

void CKXMaskedEdit::PasteText() {
    const Sel sel = CurrentSelection();
    PasteAt(platform::ui::GetClipboardText(), sel, sel);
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
        platform::ui::SetClipboardText(cut);
        Show(o.selection);
        return;
    }
    EditThenValidate([this] { QLineEdit::cut(); }, sel);
}

void CKXMaskedEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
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
    const auto byTheEdit = [this, event] { QLineEdit::keyPressEvent(event); };
    if (!model_.HasMask()) {
        if (printable) {
            const char32_t c = typed.toUcs4().value(0);
            if (!model_.CheckChar(c, sel.start, text().toStdString())) {
                platform::ui::Beep();
                return;
            }
        }
        EditThenValidate(byTheEdit, sel);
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
        const Move move = shift  ? (left ? Move::ExtendLeft : Move::ExtendRight)
                          : ctrl ? (left ? Move::PreviousGroup : Move::NextGroup)
                                 : (left ? Move::Left : Move::Right);
        o = model_.Navigate(move, sel);
    } else if (key == Qt::Key_Insert) {
        return;
    } else {
        EditThenValidate(byTheEdit, sel);
        return;
    }
    if (!o.accepted)
        platform::ui::Beep();
    Show(o.selection);
}

void CKXMaskedEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    Show(model_.FocusSelection());
}

void CKXMaskedEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        // The selection-clipboard paste (X11, Wayland) is a paste at the caret the press put
        // under the pointer, under the same rules as Ctrl+V; the line edit's own is not used.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard && clipboard->supportsSelection() && !isReadOnly()) {
            const Sel sel = CurrentSelection();
            PasteAt(clipboard->text(QClipboard::Selection).toStdString(), sel, sel);
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (model_.HasMask())
        Show(model_.ClickSelection(CurrentSelection()));
}

void CKXMaskedEdit::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (isReadOnly() || data == nullptr || !data->hasText()) {
        event->ignore();
        return;
    }
    // A drop is a paste of the dropped text where it was let go; the source keeps its text.
    const int32_t at = cursorPositionAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    PasteAt(data->text().toStdString(), {at, at}, CurrentSelection());
}

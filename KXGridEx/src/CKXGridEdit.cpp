/*
 * A frameless line edit that, for input kinds 1 and 2, checks characters before QLineEdit inserts
 * them. Key presses pass through OnProcessChar, which asks AcceptInputChar about a typed character
 * and pasteAccepted about a paste; the context menu asks pasteAccepted as well when it is built. A
 * refused key is dropped by not calling the base class, so the text stays as it was. Losing focus
 * runs the callback given at construction.
 */
#include "KXGridEx/CKXGridEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <memory>

#include "KXGridEx/GridCellFormat.h"
#include "platform/ui/Clipboard.h"

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kCtrlV = 22;

}  // namespace

CKXGridEdit::CKXGridEdit(QWidget* parent, int inputKind, std::function<void()> onKillFocus)
    : QLineEdit(parent), inputKind_(inputKind), onKillFocus_(std::move(onKillFocus)) {
    setFrame(false);
    setAcceptDrops(false);
    setDragEnabled(false);
}

// The clipboard is read anew at each call and its text is taken or refused as a whole; a read-only
// editor refuses before reading it.
bool CKXGridEdit::pasteAccepted() const {
    return !isReadOnly() && AcceptPastedText(inputKind_, platform::ui::GetClipboardText());
}

bool CKXGridEdit::OnProcessChar(char32_t ch, bool ctrlDown) const {
    if (inputKind_ != 1 && inputKind_ != 2) {
        return true;
    }
    if (!ctrlDown) {
        return ch == kBackspace || AcceptInputChar(inputKind_, ch);
    }
    if (ch == kCtrlV) {
        return pasteAccepted();
    }
    return true;
}

void CKXGridEdit::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (event->matches(QKeySequence::Paste)) {
        if (OnProcessChar(kCtrlV, true)) {
            QLineEdit::keyPressEvent(event);
        }
        return;
    }
    const QString text = event->text();
    // Enter, Backspace and the arrow keys bring no text or a control character, so they skip the
    // check and reach QLineEdit. A key that brings several characters is dropped whole if one of
    // them is refused.
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint()) {
        const QList<uint> code = text.toUcs4();
        for (const uint ch : code) {
            if (!OnProcessChar(static_cast<char32_t>(ch), false)) {
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CKXGridEdit::focusOutEvent(QFocusEvent* event) {
    // QLineEdit finishes its own focus handling before the owner's callback runs.
    QLineEdit::focusOutEvent(event);
    if (onKillFocus_) {
        onKillFocus_();
    }
}

std::unique_ptr<QMenu> CKXGridEdit::CreateContextMenu() {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's paste goes through the same filter as Ctrl+V. Its actions have no names; the
    // paste command is the one whose text ends with the paste shortcut, in any language.
    const QString pasteShortcut =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(pasteShortcut) && !pasteAccepted()) {
            action->setEnabled(false);
        }
    }
    return menu;
}

void CKXGridEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The temporary owner keeps the menu alive until exec returns, then deletes it.
    CreateContextMenu()->exec(event->globalPos());
}

#include "KXGridEx/cells/CKXGridEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <utility>

#include "KXGridEx/grid/GridCellFormat.h"
#include "platform/ui/Clipboard.h"

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kCtrlV = 22;

bool Filtered(int inputKind) {
    return inputKind == 1 || inputKind == 2;
}

}  // namespace

CKXGridEdit::CKXGridEdit(QWidget* parent, int inputKind, std::function<void()> onKillFocus)
    : QLineEdit(parent), inputKind_(inputKind), onKillFocus_(std::move(onKillFocus)) {
    setFrame(false);
    setAcceptDrops(false);
    setDragEnabled(false);
    // The line edit reports its own edits (typing, paste, undo, insert) as edited before it
    // reports the change; a change without that report came from setText.
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

bool CKXGridEdit::pasteAccepted() const {
    return !isReadOnly() && AcceptPastedText(inputKind_, platform::ui::GetClipboardText());
}

bool CKXGridEdit::OnProcessChar(char32_t ch, bool ctrlDown) const {
    if (!Filtered(inputKind_)) {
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

bool CKXGridEdit::PasteFiltered(const std::string& utf8) {
    if (isReadOnly() || !AcceptPastedText(inputKind_, utf8)) {
        return false;
    }
    const std::string_view piece = Filtered(inputKind_) ? TrimCellText(utf8) : utf8;
    insert(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
    return true;
}

void CKXGridEdit::OnTextChanged() {
    if (!std::exchange(edited_, false)) {
        accepted_ = text();  // setText: the program's value
        return;
    }
    if (eventDepth_ == 0) {
        Settle();  // an edit made by a program (insert, undo): checked now
    }
    // During one of the editor's events the event's end checks it.
}

void CKXGridEdit::Settle() {
    const QString now = text();
    if (now == accepted_) {
        return;
    }
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(now.size(), accepted_.size());
    while (prefix < shorter && now[prefix] == accepted_[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           now[now.size() - 1 - suffix] == accepted_[accepted_.size() - 1 - suffix]) {
        ++suffix;
    }
    bool accept = true;
    if (Filtered(inputKind_)) {
        for (const char32_t ch : now.mid(prefix, now.size() - prefix - suffix).toUcs4()) {
            accept = accept && ch != kBackspace && AcceptInputChar(inputKind_, ch);
        }
    }
    if (accept) {
        accepted_ = now;
        return;
    }
    setText(accepted_);
    setCursorPosition(static_cast<int>(prefix));
}

bool CKXGridEdit::event(QEvent* event) {
    const QPointer<CKXGridEdit> alive(this);
    ++eventDepth_;
    const bool handled = QLineEdit::event(event);
    if (!alive) {
        return handled;  // deleted by its own event
    }
    --eventDepth_;
    if (eventDepth_ == 0) {
        Settle();
    }
    return handled;
}

void CKXGridEdit::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (event->matches(QKeySequence::Paste)) {
        if (OnProcessChar(kCtrlV, true)) {
            PasteFiltered(platform::ui::GetClipboardText());
        }
        return;
    }
    const QString text = event->text();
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

void CKXGridEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        // The selection-clipboard paste (X11, Wayland) goes through the filter like Ctrl+V;
        // the line edit's own, which inserts whatever is selected, is not used.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard && clipboard->supportsSelection()) {
            PasteFiltered(clipboard->text(QClipboard::Selection).toStdString());
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CKXGridEdit::focusOutEvent(QFocusEvent* event) {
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
        if (!action->text().endsWith(pasteShortcut)) {
            continue;
        }
        action->setEnabled(action->isEnabled() && pasteAccepted());
        action->disconnect(this);
        connect(action, &QAction::triggered, this,
                [this] { PasteFiltered(platform::ui::GetClipboardText()); });
    }
    return menu;
}

void CKXGridEdit::contextMenuEvent(QContextMenuEvent* event) {
    CreateContextMenu()->exec(event->globalPos());
}

/*
 * Filters the events of a line edit before the edit sees them: eventFilter works out the text an
 * event would add, takes checks it against the allowed characters, and a true result swallows the
 * event.
 */
#include "input/TypedCharacters.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

#include "platform/ui/Keys.h"

namespace rss::input {

TypedCharacters::TypedCharacters(QLineEdit* edit, QString allowed)
    : QObject(edit), allowed_(std::move(allowed)) {}

void TypedCharacters::Install(QLineEdit* edit, QString allowed) {
    edit->installEventFilter(new TypedCharacters(edit, std::move(allowed)));
}

// Empty text passes, so an event that adds nothing, such as Backspace or a left click, reaches the
// edit.
bool TypedCharacters::takes(const QString& text) const {
    for (const QChar c : text) {
        if (!allowed_.contains(c)) {
            return false;
        }
    }
    return true;
}

bool TypedCharacters::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || edit->isReadOnly()) {
        return false;
    }
    QString added;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Tested before the modifier check below, which would let Ctrl+V through unjudged. The
            // clipboard text is judged whole: with digits allowed, "12a" is refused entirely, not
            // cut to "12".
            if (key->matches(QKeySequence::Paste)) {
                added = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
            } else if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                       !key->text().isEmpty() && key->text().at(0).isPrint()) {
                added = key->text();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                QGuiApplication::clipboard()->supportsSelection()) {
                added = QGuiApplication::clipboard()->text(QClipboard::Selection);
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
            if (data != nullptr && !takes(data->text())) {
                // Ignoring tells the drag's source that the text is not taken; returning true
                // keeps the edit from accepting it after all.
                event->ignore();
                return true;
            }
            return false;
        }
        case QEvent::InputMethod:
            // Only committed text counts; a composition still in progress has an empty commit
            // string and passes.
            added = static_cast<QInputMethodEvent*>(event)->commitString();
            break;
        default:
            return false;
    }
    if (takes(added)) {
        return false;
    }
    platform::ui::Beep();
    return true;
}

}  // namespace rss::input

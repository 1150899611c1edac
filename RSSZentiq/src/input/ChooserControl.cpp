/*
 * Runs modal dialogs in their normal event loop while text commands drive them. run() pushes the
 * dialog on the list of shown windows and blocks in exec(); command() is meant to be called from
 * inside that loop and acts on the last window of the list, and run() takes the dialog off again
 * once it has ended. inputEnded() sets a flag that makes later runs end at once and cancels the
 * windows still open. Results go out through the print callback as single lines.
 */
#include "input/ChooserControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <sstream>

#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace rss::input {

namespace {

using platform::ui::TemplateDialog;

// The window and its child pages, the window first: where its controls are looked for.
std::vector<const TemplateDialog*> DialogsOf(const QDialog& window) {
    // The order matters to both callers: the first visible control with an id wins, so the
    // window's own controls go before those of its pages. A window that is no TemplateDialog
    // contributes its pages alone.
    std::vector<const TemplateDialog*> dialogs;
    if (const auto* own = dynamic_cast<const TemplateDialog*>(&window)) {
        dialogs.push_back(own);
    }
    for (const TemplateDialog* page : platform::ui::DescendantsOfType<TemplateDialog>(&window)) {
        dialogs.push_back(page);
    }
    return dialogs;
}

QWidget* FindControl(const QDialog& window, int32_t id) {
    for (const TemplateDialog* dialog : DialogsOf(window)) {
        // Visibility is asked relative to the window, so a control on a hidden page is passed over
        // and the search goes on to a visible one with the same id.
        if (QWidget* control = dialog->control(id);
            control != nullptr && control->isVisibleTo(&window)) {
            return control;
        }
    }
    return nullptr;
}

// The key a character is typed with (letters and digits by their own key, anything else as an
// unknown key carrying its text, as an input method delivers it).
int KeyOf(QChar c) {
    // Qt's key codes for letters and digits equal their upper-case ASCII codes, so 'a' becomes
    // 'A', 65, which is Qt::Key_A. The case that was typed survives in the event's text, not in
    // the key.
    const char16_t u = c.toUpper().unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')) {
        return u;
    }
    if (u == '.') {
        return Qt::Key_Period;
    }
    return Qt::Key_unknown;
}

// Sends press and release directly, so both have been handled when this returns and the next key
// finds the edit up to date. The events live on the stack, as sendEvent does not take them over.
void SendKey(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

}  // namespace

std::string DescribeWindow(const QDialog& window) {
    QJsonObject controls;
    for (const TemplateDialog* dialog : DialogsOf(window)) {
        for (QWidget* child : platform::ui::ChildWindows(dialog)) {
            const int32_t id = platform::ui::ControlIdOf(child);
            const QString key = QString::number(id);
            // Leaves out controls without a positive id, such as labels with -1, hidden ones, and
            // an id already written. The first visible control keeps the id, which is also the one
            // FindControl returns for a command.
            if (id <= 0 || !child->isVisibleTo(&window) || controls.contains(key)) {
                continue;
            }
            QJsonObject control{{"enabled", child->isEnabled()}};
            if (const auto* label = dynamic_cast<const QLabel*>(child)) {
                control["text"] = label->text();
            } else if (const auto* edit = dynamic_cast<const QLineEdit*>(child)) {
                control["text"] = edit->text();
            } else if (const auto* combo = dynamic_cast<const QComboBox*>(child)) {
                control["text"] = combo->currentText();
                QJsonArray entries;
                for (int i = 0; i < combo->count(); ++i) {
                    entries.append(combo->itemText(i));
                }
                control["entries"] = entries;
            } else if (const auto* list = dynamic_cast<const QListWidget*>(child)) {
                QJsonArray entries;
                QJsonArray selected;
                for (int i = 0; i < list->count(); ++i) {
                    entries.append(list->item(i)->text());
                    if (list->item(i)->isSelected()) {
                        selected.append(list->item(i)->text());
                    }
                }
                control["entries"] = entries;
                control["selected"] = selected;
            } else if (const auto* button = dynamic_cast<const QAbstractButton*>(child)) {
                control["text"] = button->text();
                if (button->isCheckable()) {
                    control["checked"] = button->isChecked();
                }
            } else {
                // A control of another kind is not described at all, and its id stays free for a
                // later one.
                continue;
            }
            controls[key] = control;
        }
    }
    const QJsonObject line{{"caption", window.windowTitle()}, {"controls", controls}};
    // The compact form has no line breaks, and a break inside a text is escaped, so the
    // description stays one line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString();
}

// Blocks until the dialog ends and returns its end code. Runs may nest, as a window can open
// another one, so the list holds the outer windows before the inner.
int32_t ChooserControl::run(QDialog& dialog) {
    // No command can come any more to close the window, so it is ended as cancelled without
    // entering exec(), where it would wait for ever.
    if (ended_) {
        dialog.done(platform::ui::kIdCancelButton);
        return dialog.result();
    }
    // Run as the process runs its windows without test control (QDialog::exec), so that what
    // ends such a run (a dialog hidden as a dialog) ends it here too; the line once it is shown.
    shown_.push_back(&dialog);
    // Fires on the first turn of the loop that exec() starts, when the window is already up. A
    // dialog that has ended by then prints no window line, and the dialog as context drops the
    // timer if it is destroyed.
    QTimer::singleShot(0, &dialog, [this, &dialog] {
        if (dialog.isVisible()) {
            print_("window " + dialog.windowTitle().toStdString() + " " + DescribeWindow(dialog));
        }
    });
    dialog.exec();
    // The entry is sure to be found: run() alone takes entries off, and inputEnded() leaves them
    // for it.
    shown_.erase(std::find(shown_.begin(), shown_.end(), &dialog));
    print_("closed " + dialog.windowTitle().toStdString() + " " + std::to_string(dialog.result()));
    return dialog.result();
}

bool ChooserControl::command(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    // False leaves the line to the caller. From here on the answer is true even when the command
    // is refused, because the refusal has been printed.
    if (command != "choose" && command != "mark" && command != "type" && command != "press" &&
        command != "describe" && command != "picture") {
        return false;
    }
    if (shown_.empty()) {
        print_("control no window");
        return true;
    }
    QDialog& window = *shown_.back();
    if (command == "describe") {
        print_("window " + window.windowTitle().toStdString() + " " + DescribeWindow(window));
        return true;
    }
    if (command == "picture") {
        // Both paths are read as words, so each ends at white space.
        std::string sheetPath, outPath;
        words >> sheetPath >> outPath;
        const QImage sheet(QString::fromStdString(sheetPath));
        const QPixmap shot = window.grab();
        if (sheet.isNull() || outPath.empty()) {
            print_("control no picture " + sheetPath);
            return true;
        }
        // The picture grows where the sheet is too small, leaving 30 pixels on either side of the
        // window. For example a sheet of 300 x 800 and a window of 400 x 500 give 460 x 800, with
        // the window at (30, 150) and the sheet at the top left corner.
        const int width = std::max(sheet.width(), shot.width() + 60);
        const int height = std::max(sheet.height(), shot.height() + 60);
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawImage(0, 0, sheet);
        painter.drawPixmap((width - shot.width()) / 2, (height - shot.height()) / 2, shot);
        // Painting has to be finished before the image is saved.
        painter.end();
        print_(picture.save(QString::fromStdString(outPath)) ? "picture " + outPath
                                                             : "control not saved " + outPath);
        return true;
    }
    // The rest of the line after the id is the text: leading blanks are skipped, inner ones kept.
    // With nothing after the id the text stays empty, which "type" uses to clear a field.
    int32_t id = 0;
    words >> id;
    std::string text;
    std::getline(words >> std::ws, text);
    QWidget* control = FindControl(window, id);
    if (control == nullptr) {
        print_("control " + std::to_string(id) + " not shown");
        return true;
    }
    // Checked for the commands below because setting values from code would work on a disabled
    // control, while a person could not use it.
    if (!control->isEnabled()) {
        print_("control " + std::to_string(id) + " disabled");
        return true;
    }
    if (command == "press") {
        auto* button = dynamic_cast<QAbstractButton*>(control);
        if (button == nullptr) {
            print_("control " + std::to_string(id) + " is no button");
            return true;
        }
        // After the command's answer: the click may open a window that waits for the test.
        QTimer::singleShot(0, button, [button] { button->click(); });
        return true;
    }
    if (command == "choose") {
        auto* combo = dynamic_cast<QComboBox*>(control);
        int index = -1;
        // "#3" gives index 2. "#0" and "#x" give -1, and a number beyond the last entry is set to
        // -1, so they are refused below. A lone "#" is looked up as text.
        if (combo != nullptr && text.size() > 1 && text[0] == '#') {
            index = std::atoi(text.c_str() + 1) - 1;
            index = index < combo->count() ? index : -1;
        } else if (combo != nullptr) {
            index = combo->findText(QString::fromStdString(text), Qt::MatchExactly);
        }
        // A control that is no combo box arrives here with -1 too, so combo is not null after this
        // check.
        if (index < 0) {
            print_("control " + std::to_string(id) + " has no entry " + text);
            return true;
        }
        // As a person picks it from the list: the entry becomes current, then it is activated.
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit these two signals, as Qt keeps them for a choice by the
        // user; they are sent here so that code listening to them runs as well.
        Q_EMIT combo->activated(index);
        Q_EMIT combo->textActivated(combo->itemText(index));
        return true;
    }
    if (command == "mark") {
        // A list entry added to the selection, as a person control-clicks it.
        auto* list = dynamic_cast<QListWidget*>(control);
        const QList<QListWidgetItem*> found =
            list != nullptr ? list->findItems(QString::fromStdString(text), Qt::MatchExactly)
                            : QList<QListWidgetItem*>();
        // Also covers a control that is no list, for which the result is empty, so list may be
        // used below.
        if (found.isEmpty()) {
            print_("control " + std::to_string(id) + " has no entry " + text);
            return true;
        }
        // Select adds to the selection without clearing it, where the list's mode allows several.
        // Of entries with equal texts the first is taken.
        list->setCurrentItem(found.front(), QItemSelectionModel::Select);
        return true;
    }
    // type
    auto* edit = dynamic_cast<QLineEdit*>(control);
    // An editable combo box is typed into through its inner line edit; one that is not editable
    // leaves edit null and is refused.
    if (auto* combo = dynamic_cast<QComboBox*>(control); combo != nullptr && combo->isEditable()) {
        edit = combo->lineEdit();
    }
    if (edit == nullptr) {
        print_("control " + std::to_string(id) + " takes no text");
        return true;
    }
    edit->setFocus();
    // With the old content selected the first key replaces it: "7" typed over "12" leaves "7". An
    // empty text sends no character, so the Delete key removes the selection instead.
    edit->selectAll();
    const QString typed = QString::fromStdString(text);
    if (typed.isEmpty()) {
        SendKey(edit, Qt::Key_Delete, {});
    }
    for (QChar c : typed) {
        SendKey(edit, KeyOf(c), QString(c));
    }
    return true;
}

void ChooserControl::inputEnded() {
    // Set before the windows are closed, so that a window opened while they close ends at once in
    // run(). The loop goes over a copy, innermost window first, because run() erases from the list
    // as the dialogs return.
    ended_ = true;
    for (QDialog* dialog : std::vector<QDialog*>(shown_.rbegin(), shown_.rend())) {
        dialog->done(platform::ui::kIdCancelButton);
    }
}

}  // namespace rss::input

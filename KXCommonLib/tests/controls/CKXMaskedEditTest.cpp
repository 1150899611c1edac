/*
 * Checks that an edit field keeps the text it shows and the value it reports in step, whichever
 * way the text arrives. A field works either in price mode, with a set of valid characters and at
 * most one point, or with a mask whose fixed characters can't be overwritten. Tests send keys,
 * pastes, drops and middle clicks, then compare text, value and the number of beeps, which a hook
 * counts instead of sounding them. Refused input leaves the text as it was.
 */
#include "KXCommonLib/controls/CKXMaskedEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <vector>

#include "kxtest/TestApp.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Keys.h"

namespace {

// The application comes before the edit, as widgets need one, and the beep hook is in place before
// the edit exists and stays until it is gone.
struct Edit {
    Edit() { kxtest::TestApp(); }
    // Sends the key press straight to the edit, so it needs neither focus nor a shown window. No
    // release follows.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(&edit, &press);
    }
    // The key code is unknown on purpose: the edit has to go by the text of the event. Each byte
    // becomes one key, so this suits plain ASCII.
    void Type(const std::string& chars) {
        for (char c : chars)
            Key(Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    }
    QApplication& app = kxtest::TestApp();
    int beeps = 0;
    platform::ui::ScopedBeepHook hook{[this] { ++beeps; }};
    CKXMaskedEdit edit;
};

TEST(CKXMaskedEdit, PriceModeTypingAndPasteObeyTheOnePointRule) {
    Edit e;
    e.edit.SetValidChars("1234567890.");
    e.edit.EnableSetFXPrice(true);
    e.edit.setMaxLength(11);
    e.Type("12.5");
    EXPECT_EQ("12.5", e.edit.text().toStdString());
    EXPECT_EQ(0, e.beeps);
    // The second point and the letter are refused one by one, with a beep for each.
    e.Type(".a");
    EXPECT_EQ("12.5", e.edit.text().toStdString());
    EXPECT_EQ(2, e.beeps);

    struct PasteCase {
        const char* clip;
        const char* before;
        const char* after;
        int beeps;
    };
    // A paste is taken whole or not at all: ".1" after "12." would add a second point, so its
    // digit is dropped too and one beep sounds.
    const std::vector<PasteCase> pastes = {
        {"1.2.3", "", "", 1},  // two points: refused like typing a second one
        {"7", "12.5", "12.57", 0}, {".1", "12.", "12.", 1},
        {"x", "1", "1", 1},        {"112.345", "", "112.345", 0},
    };
    for (const PasteCase& p : pastes) {
        e.edit.SetWindowText(p.before);
        e.edit.setCursorPosition(static_cast<int>(std::string(p.before).size()));
        // Reset after the text is set up, so that the paste alone is counted.
        e.beeps = 0;
        platform::ui::SetClipboardText(p.clip);
        e.Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(p.after, e.edit.text().toStdString()) << p.clip;
        EXPECT_EQ(p.after, e.edit.GetValue()) << p.clip;
        EXPECT_EQ(p.beeps, e.beeps) << p.clip;
    }
}

TEST(CKXMaskedEdit, MaskedKeysPasteAndCut) {
    Edit e;
    // Four digits with a colon at position 2; the underscore marks an empty place. Typing 1234
    // steps over the colon and gives 12:34.
    e.edit.EnableMask("DD DD", "__:__", '_', std::nullopt);
    e.edit.setCursorPosition(0);
    e.Type("1234");
    EXPECT_EQ("12:34", e.edit.text().toStdString());
    EXPECT_EQ("1234", e.edit.GetWindowText()) << "get masked characters only";
    e.edit.setCursorPosition(3);
    e.Type("x");
    EXPECT_EQ(1, e.beeps);
    e.Key(Qt::Key_Home);
    EXPECT_EQ(0, e.edit.cursorPosition());
    // Moves to the start of the next group, position 3, just after the colon.
    e.Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(3, e.edit.cursorPosition());
    // The first Backspace stands behind the colon, which can't be deleted, so it only moves the
    // cursor; the second one removes the 2 and leaves an underscore, so that the later digits keep
    // their places.
    e.Key(Qt::Key_Backspace);
    EXPECT_EQ(2, e.edit.cursorPosition()) << "to the end of the previous group";
    e.Key(Qt::Key_Backspace);
    EXPECT_EQ("1_:34", e.edit.text().toStdString());

    // Cutting copies the two digits and fills their places with underscores instead of closing the
    // gap.
    e.edit.setSelection(3, 2);
    e.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ("34", platform::ui::GetClipboardText());
    EXPECT_EQ("1_:__", e.edit.text().toStdString());
    platform::ui::SetClipboardText("59");
    e.edit.setCursorPosition(3);
    e.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ("1_:59", e.edit.text().toStdString());
    e.beeps = 0;
    platform::ui::SetClipboardText("5a");
    e.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ("1_:59", e.edit.text().toStdString());
    EXPECT_EQ(1, e.beeps);
    // A text that has a dash where the mask has its colon does not fit and is refused; 08:15 fits.
    EXPECT_FALSE(e.edit.SetWindowText("12-34"));
    EXPECT_TRUE(e.edit.SetWindowText("08:15"));
    EXPECT_EQ("08:15", e.edit.text().toStdString());
}

// The ways text reaches a line edit besides typing, as a person gives them.

// Text dragged from elsewhere and let go at `at`.
void Drop(QWidget& target, const QString& text, QPoint at) {
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
}

// A middle click at `at` with `selection` selected somewhere. Where the platform has no
// selection clipboard (offscreen) the press and release still come, followed by the insertion
// the line edit's middle-click handler makes where there is one.
void MiddleClickPaste(QLineEdit& target, const QString& selection, QPoint at) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        clipboard->setText(selection, QClipboard::Selection);
        QTest::mouseClick(&target, Qt::MiddleButton, Qt::NoModifier, at);
        return;
    }
    QTest::mousePress(&target, Qt::MiddleButton, Qt::NoModifier, at);
    QTest::mouseRelease(&target, Qt::MiddleButton, Qt::NoModifier, at);
    target.insert(selection);
}

// Guards the shown text and the value coming apart: undo and redo, drops and the middle-click
// paste changed the text behind the model's back, and the screens send GetWindowText().
TEST(CKXMaskedEdit, EveryPathThatChangesTheTextGoesThroughTheModel) {
    struct Case {
        const char* name;
        bool masked;
        const char* start;  // typed with real keys after the edit took the focus
        std::function<void(CKXMaskedEdit&)> act;
        const char* shown;  // afterwards, the text and the value alike
        int beeps;
    };
    // Three pixels from the right edge, well past the short texts used here, so a drop lands
    // behind the last character.
    const auto end = [](CKXMaskedEdit& e) { return QPoint(e.width() - 3, e.height() / 2); };
    // Wraps a standard shortcut as an action, so the table names undo and redo and Qt supplies the
    // keys the platform uses for them.
    const auto keys = [](QKeySequence::StandardKey key) {
        return [key](CKXMaskedEdit& e) { QTest::keySequence(&e, QKeySequence(key)); };
    };
    // Undo takes back both digits of "15" in one step. On the masked field a 5 dropped at the left
    // edge replaces the 1, giving 52:34. Letters set by the program are refused as well, but
    // without a beep, since no user typed them.
    const std::vector<Case> cases = {
        {"undo", false, "15", keys(QKeySequence::Undo), "", 0},
        {"undo and redo", false, "15",
         [&](CKXMaskedEdit& e) {
             keys(QKeySequence::Undo)(e);
             keys(QKeySequence::Redo)(e);
         },
         "15", 0},
        {"a dropped digit", false, "1", [&](CKXMaskedEdit& e) { Drop(e, "0", end(e)); }, "10", 0},
        {"a dropped text with letters and two points", false, "112.5",
         [&](CKXMaskedEdit& e) { Drop(e, "abc.9.9", end(e)); }, "112.5", 1},
        {"a dropped second point", false, "1.5", [&](CKXMaskedEdit& e) { Drop(e, ".7", end(e)); },
         "1.5", 1},
        {"a middle-click paste of digits", false, "12",
         [&](CKXMaskedEdit& e) { MiddleClickPaste(e, "34", end(e)); }, "1234", 0},
        {"a middle-click paste of letters", false, "12",
         [&](CKXMaskedEdit& e) { MiddleClickPaste(e, "x", end(e)); }, "12", 1},
        {"a digit dropped on a masked field overwrites", true, "1234",
         [&](CKXMaskedEdit& e) { Drop(e, "5", QPoint(0, e.height() / 2)); }, "52:34", 0},
        {"a letter dropped on a masked field", true, "1234",
         [&](CKXMaskedEdit& e) { Drop(e, "x", QPoint(0, e.height() / 2)); }, "12:34", 1},
        {"a middle-click paste of a letter on a masked field", true, "1234",
         [&](CKXMaskedEdit& e) { MiddleClickPaste(e, "x", QPoint(0, e.height() / 2)); }, "12:34",
         1},
        {"a program's setText of letters", false, "12", [](CKXMaskedEdit& e) { e.setText("abc"); },
         "12", 0},
        {"a program's setText of a price", false, "12", [](CKXMaskedEdit& e) { e.setText("7.5"); },
         "7.5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        if (c.masked) {
            e.edit.EnableMask("DD DD", "__:__", '_', std::nullopt);
        } else {
            e.edit.SetValidChars("1234567890.");
            e.edit.EnableSetFXPrice(true);
            e.edit.setMaxLength(11);
        }
        e.edit.resize(160, 24);
        e.edit.show();
        // Focus and shortcuts need an active window, so the edit is made one before it takes the
        // focus.
        QApplication::setActiveWindow(&e.edit);
        e.edit.setFocus();
        // Puts the cursor at the first place, so that a masked field is filled from its start.
        QTest::keyClick(&e.edit, Qt::Key_Home);
        QTest::keyClicks(&e.edit, c.start);
        e.beeps = 0;
        c.act(e.edit);
        EXPECT_EQ(c.shown, e.edit.text().toStdString());
        EXPECT_EQ(c.shown, e.edit.GetValue());
        // With a mask GetWindowText leaves out the colon, so there the full value is compared
        // instead.
        EXPECT_EQ(e.edit.text().toStdString(),
                  c.masked ? e.edit.GetValue() : e.edit.GetWindowText())
            << "what the screen sends is what it shows";
        EXPECT_EQ(c.beeps, e.beeps);
    }
}

}  // namespace

/*
 * Drives a CKXMaskedEdit with synthetic key presses and clipboard texts, then checks its text,
 * cursor and number of beeps. The first test covers the price mode, where a key or paste that
 * would bring a second point is refused; the second covers a fixed mask, where digits fill the
 * places around a colon that stays. In both, a refused key or paste leaves the text as it was and
 * beeps once.
 */
#include "KXCommonLib/CKXMaskedEdit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <vector>

#include "kxtest/TestApp.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Keys.h"

namespace {

struct Edit {
    Edit() { kxtest::TestApp(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(&edit, &press);
    }
    void Type(const std::string& chars) {
        // Key_unknown leaves the event's text as the one sign of what was typed.
        for (char c : chars)
            Key(Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    }
    // Members are built in this order: the application must exist before the widget, and beeps
    // before the hook that counts into it.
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
    // One beep each: the point would be the second in 12.5, and a is not among the valid
    // characters.
    e.Type(".a");
    EXPECT_EQ("12.5", e.edit.text().toStdString());
    EXPECT_EQ(2, e.beeps);

    struct PasteCase {
        const char* clip;
        const char* before;
        const char* after;
        int beeps;
    };
    const std::vector<PasteCase> pastes = {
        {"1.2.3", "", "", 1},  // two points: refused like typing a second one
        {"7", "12.5", "12.57", 0}, {".1", "12.", "12.", 1},
        {"x", "1", "1", 1},        {"112.345", "", "112.345", 0},
    };
    for (const PasteCase& p : pastes) {
        e.edit.SetWindowText(p.before);
        e.edit.setCursorPosition(static_cast<int>(std::string(p.before).size()));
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
    e.Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(3, e.edit.cursorPosition());
    // Two presses clear one digit: the first steps back over the colon from 3 to 2, the second
    // leaves 1_:34.
    e.Key(Qt::Key_Backspace);
    EXPECT_EQ(2, e.edit.cursorPosition()) << "to the end of the previous group";
    e.Key(Qt::Key_Backspace);
    EXPECT_EQ("1_:34", e.edit.text().toStdString());

    // Covers the 34; cutting it puts placeholders back, so the colon keeps its place.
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
    // A whole text must carry the colon itself; 12-34 has a dash in its place.
    EXPECT_FALSE(e.edit.SetWindowText("12-34"));
    EXPECT_TRUE(e.edit.SetWindowText("08:15"));
    EXPECT_EQ("08:15", e.edit.text().toStdString());
}

}  // namespace

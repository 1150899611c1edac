/*
 * Drives the message box with no user at it: a ScriptedModalRunner, put in force by a
 * ScopedModalRunner, hands the dialog to the step given to then(). The step from LookAndPress
 * copies what the dialog shows into a SeenBox, clicks a button and returns the end code. The tests
 * check that copy once the box has closed, so nothing is asserted inside the step. The runner and
 * its scope must exist before the box is opened.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "kxtest/TestApp.h"
#include "platform/ui/MessageBoxLayout.h"
#include "platform/ui/WindowOps.h"

namespace {

using namespace platform::ui;

void Snapshot(QWidget& widget, const char* name) {
    // Without the variable no picture is taken. The result of save is ignored, so a folder that
    // cannot be written fails no test.
    if (const char* dir = std::getenv("KX_UI_SNAPSHOT_DIR"))
        widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Looks at the dialog the way the tests need it, then presses one of its buttons.
struct SeenBox {
    QString title;
    QString okText, cancelText;
    bool cancelVisible = false;
    bool hasIcon = false;
    QRect text, ok, cancel;
    QSize size;
    QPoint position;
    bool topMost = false;
};

// The step holds seen by reference, so the SeenBox has to live until the modal call has returned.
ScriptedModalRunner::Step LookAndPress(SeenBox& seen, int32_t button) {
    return [&seen, button](QDialog& dialog) {
        // The cast is unchecked: script this step only for a CKXMsgDlg.
        auto& box = static_cast<CKXMsgDlg&>(dialog);
        seen.title = box.windowTitle();
        seen.okText = box.okButton()->text();
        seen.cancelText = box.cancelButton()->text();
        // isHidden asks about the button itself; isVisible would also be false whenever the dialog
        // is not on the screen.
        seen.cancelVisible = !box.cancelButton()->isHidden();
        seen.hasIcon = !box.iconStatic()->pixmap().isNull();
        seen.text = box.textStatic()->geometry();
        seen.ok = box.okButton()->geometry();
        seen.cancel = box.cancelButton()->geometry();
        seen.size = box.size();
        seen.position = box.pos();
        seen.topMost = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        Snapshot(box, button == kIdOkButton ? "kxmsgdlg_ok" : "kxmsgdlg_cancel");
        (button == kIdOkButton ? box.okButton() : box.cancelButton())->click();
        // Read after the click, so that it is the code of the button just pressed.
        return box.endCode();
    };
}

TEST(KXMessageBoxEx, AnEmptyTextShowsNothingAndReturnsZero) {
    kxtest::TestApp();
    ScriptedModalRunner script;
    ScopedModalRunner scoped(script);
    // With style 1 a box that was shown answers 1 or 2, so 0 cannot come from a button.
    EXPECT_EQ(0, KXMessageBoxEx(nullptr, "", "caption", 1));
    EXPECT_TRUE(script.titles().empty());
}

TEST(KXMessageBoxEx, ReturnsThePressedButtonAndOneForAnOkBox) {
    kxtest::TestApp();
    struct Case {
        int32_t style;
        int32_t press;
        int32_t expected;
    };
    // Style 0 answers 1 whatever closed the box; the others answer the button's id (IDOK 1 for
    // "はい", IDCANCEL 2 for "いいえ").
    for (const Case& c :
         {Case{0, kIdCancelButton, 1}, Case{0, kIdOkButton, 1}, Case{1, kIdCancelButton, 2},
          Case{1, kIdOkButton, 1}, Case{4, kIdOkButton, 1}, Case{4, kIdCancelButton, 2}}) {
        ScriptedModalRunner script;
        // Declared after script and so destroyed before it; the scope does not outlast its runner.
        ScopedModalRunner scoped(script);
        SeenBox seen;
        script.then(LookAndPress(seen, c.press));
        EXPECT_EQ(c.expected, KXMessageBoxEx(nullptr, "注文を取り消しますか", "", c.style))
            << "style " << c.style << " pressing " << c.press;
        // The caption passed is empty, so this is the title the box takes by default.
        EXPECT_EQ(QString::fromUtf8("クオルヴェクスZentiq"), seen.title);
    }
}

TEST(CKXMsgDlg, LaidOutForItsMessageWithTheButtonsAndIconOfItsStyle) {
    kxtest::TestApp();
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    owner.show();
    const std::string message = "有効期限が切れています。\n再度ログインしてください。\n3行目";

    for (const int32_t style : {0, 1, 4}) {
        ScriptedModalRunner script;
        ScopedModalRunner scoped(script);
        SeenBox seen;
        script.then(LookAndPress(seen, kIdOkButton));
        CKXMsgDlg dialog(&owner, "確認", message, style);
        dialog.DoModal();
        SCOPED_TRACE(style);

        const QFontMetrics metrics(dialog.font());
        // Two line feeds make three lines, and the 5 pixels are added once, not per line: with a
        // font 12 high, 3 * 12 + 5 = 41.
        EXPECT_EQ(3 * metrics.height() + 5, seen.text.height());
        EXPECT_EQ(seen.size.width() - seen.text.left() - 20, seen.text.width());
        EXPECT_EQ(QString::fromUtf8("確認"), seen.title);
        EXPECT_TRUE(seen.topMost);
        EXPECT_TRUE(seen.hasIcon);
        // Style 0 has OK alone, in the rightmost place; in the other styles cancel takes that
        // place and OK ends 10 pixels before it.
        const QRect lastButton = style == 0 ? seen.ok : seen.cancel;
        // left() + width() is the true edge; QRect::right() is one pixel less.
        EXPECT_EQ(seen.size.width() - 20, lastButton.left() + lastButton.width());
        EXPECT_EQ(seen.size.height() - 10, lastButton.top() + lastButton.height());
        EXPECT_EQ(style != 0, seen.cancelVisible);
        if (style != 0) {
            EXPECT_EQ(seen.cancel.left() - 10, seen.ok.left() + seen.ok.width());
        }
        EXPECT_EQ(style == 4 ? QString::fromUtf8("はい") : QStringLiteral("OK"), seen.okText);
        // Centred on the owner, inside the work area.
        const Point at = PlaceMessageBox({seen.size.width(), seen.size.height()},
                                         WindowRectOnScreen(&owner), WorkArea(), DesktopRect());
        EXPECT_EQ(QPoint(at.x, at.y), seen.position);
    }
}

TEST(CKXMsgDlg, AMessageWiderThanTheCapWrapsAndKeepsEveryLine) {
    kxtest::TestApp();
    ScriptedModalRunner script;
    ScopedModalRunner scoped(script);
    SeenBox seen;
    script.then(LookAndPress(seen, kIdOkButton));
    // There is no line feed in this text, so more than one line can only come from wrapping.
    std::string longLine;
    for (int i = 0; i < 120; ++i)
        longLine += "約定 ";
    CKXMsgDlg dialog(nullptr, "", longLine, 0);
    dialog.DoModal();
    EXPECT_EQ(kKXMsgDlgMaxWidth, seen.size.width());
    const QFontMetrics metrics(dialog.font());
    // Measured at the width the text really got, so it wraps at the same places; the height of
    // 100000 is just room enough not to limit the result.
    const QRect needed = metrics.boundingRect(QRect(0, 0, seen.text.width(), 100000),
                                              Qt::TextWordWrap, QString::fromStdString(longLine));
    EXPECT_GE(seen.text.height(), needed.height());
    EXPECT_GT(seen.text.height(), metrics.height() + 5);
}

}  // namespace
